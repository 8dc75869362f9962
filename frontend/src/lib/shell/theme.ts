/**
 * The window's theme: the attribute data-theme on the document root. Absent means the palette
 * follows the system's colour-scheme preference live; "light" or "dark" forces one.
 */
import { emit, THEME_PREVIEW, type Theme } from '$lib/ipc';

export const THEME_ATTRIBUTE = 'data-theme';

/**
 * Applies a theme to this window only. Any value other than "light" or "dark" ("system", or a
 * value from a damaged record) follows the system, so the attribute never holds an unknown value.
 */
export function applyTheme(theme: Theme | string | null | undefined, root: Element = document.documentElement): void {
  if (theme === 'light' || theme === 'dark') root.setAttribute(THEME_ATTRIBUTE, theme);
  else root.removeAttribute(THEME_ATTRIBUTE);
}

/** Applies a theme here and sends it to every window as "theme_preview"; a failed send is ignored. */
export function previewTheme(theme: Theme): void {
  applyTheme(theme);
  emit(THEME_PREVIEW, { theme }).catch(() => {
    // Other windows simply keep their theme; this one already shows the preview.
  });
}
