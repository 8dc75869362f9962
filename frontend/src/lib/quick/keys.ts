/**
 * The quick panel's key map as a decision table: what a key does given the selected row, the
 * rows on the page and the page position. null means the key is left alone (its default is
 * not prevented).
 */

export type QuickKeyAction =
  /** Next page with its first row (+1) or previous page with its last row (−1). */
  | { kind: 'turn'; direction: 1 | -1 }
  | { kind: 'hide' }
  | { kind: 'select'; index: number }
  | { kind: 'preview'; index: number }
  | { kind: 'paste'; index: number };

export interface QuickKeyState {
  /** Index of the selected row on the page, −1 when none. */
  index: number;
  /** Rows on the page. */
  count: number;
  page: number;
  totalPages: number;
}

/** Row index a digit key pastes: "1" the first … "9" the ninth, "0" the tenth; else null. */
function digitIndex(key: string): number | null {
  if (!/^[0-9]$/.test(key)) return null;
  return key === '0' ? 9 : Number(key) - 1;
}

export function quickKeyAction(key: string, { index, count, page, totalPages }: QuickKeyState): QuickKeyAction | null {
  switch (key) {
    case 'ArrowRight':
    case 'PageDown':
      return page < totalPages ? { kind: 'turn', direction: 1 } : null;
    case 'ArrowLeft':
    case 'PageUp':
      return page > 1 ? { kind: 'turn', direction: -1 } : null;
  }
  if (count === 0) return key === 'Escape' ? { kind: 'hide' } : null;
  switch (key) {
    case 'ArrowDown':
      if (index >= count - 1 && page < totalPages) return { kind: 'turn', direction: 1 };
      return { kind: 'select', index: Math.min(index + 1, count - 1) };
    case 'ArrowUp':
      if (index <= 0 && page > 1) return { kind: 'turn', direction: -1 };
      return { kind: 'select', index: Math.max(index, 1) - 1 };
    case 'Home':
      return { kind: 'select', index: 0 };
    case 'End':
      return { kind: 'select', index: count - 1 };
    case ' ':
    case 'Spacebar':
      return { kind: 'preview', index: Math.max(index, 0) };
    case 'Enter':
      return { kind: 'paste', index: Math.max(index, 0) };
    case 'Escape':
      return { kind: 'hide' };
  }
  const digit = digitIndex(key);
  return digit !== null && digit < count ? { kind: 'paste', index: digit } : null;
}
