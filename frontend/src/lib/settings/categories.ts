/** The settings categories and the keys of their list and content. Pure; the view runs the results. */

export const CATEGORIES = ['general', 'history', 'appearance', 'shortcuts', 'permissions', 'updates', 'about'] as const;
export type Category = (typeof CATEGORIES)[number];

/** The list label's catalogue key of a category. */
export function categoryLabelKey(category: Category): string {
  return category === 'permissions' ? 'settings.permissionsNav' : `settings.${category}`;
}

export type ListKeyResult = { kind: 'move'; index: number } | { kind: 'enter' } | null;

/** A key on a category list entry: move (wrapping, Home and End) or enter the content. */
export function categoryListKey(press: { key: string; shiftKey: boolean }, index: number, count = CATEGORIES.length): ListKeyResult {
  switch (press.key) {
    case 'ArrowDown':
      return { kind: 'move', index: (index + 1) % count };
    case 'ArrowUp':
      return { kind: 'move', index: (index - 1 + count) % count };
    case 'Home':
      return { kind: 'move', index: 0 };
    case 'End':
      return { kind: 'move', index: count - 1 };
    case 'ArrowRight':
      return { kind: 'enter' };
    case 'Tab':
      return press.shiftKey ? null : { kind: 'enter' };
    default:
      return null;
  }
}

export interface ContentKeyTarget {
  /** The target element's tag name, upper case as the DOM gives it. */
  tagName: string;
  /** The target stands inside a list box (a select's list). */
  insideListbox: boolean;
}

/** ArrowLeft in the content returns to the category list, except where the key has its own use. */
export function returnsToList(press: { key: string; defaultPrevented: boolean }, target: ContentKeyTarget): boolean {
  if (press.key !== 'ArrowLeft' || press.defaultPrevented) return false;
  if (['INPUT', 'SELECT', 'TEXTAREA'].includes(target.tagName)) return false;
  return !target.insideListbox;
}
