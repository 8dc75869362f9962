// The window's resolved interface language. It is reactive state, so every text,
// number and date computed through translate/formatNumber/formatDateTime during
// rendering is recomputed when it changes, without reloading the page.
// Only the language handling of the root layout (setLanguage) writes it.

import type { Language } from './catalogue';

let resolved = $state<Language>('en');

/** The language every text, number and date of this window uses; "en" until set. */
export function resolvedLanguage(): Language {
  return resolved;
}

/** Makes language the window's resolved language; readers update reactively. */
export function setResolvedLanguage(language: Language): void {
  resolved = language;
}
