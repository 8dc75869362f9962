/**
 * The window's language state: the preference the settings ask for and the language it resolved
 * to. The resolved value lives in the catalogue module, which every text lookup reads.
 */
import { resolvedLanguage, setResolvedLanguage, type Language } from '$lib/i18n';
import type { LanguagePreference } from '$lib/ipc';

export { resolvedLanguage };

let preference = $state<LanguagePreference>('system');

/** The stored preference, reactively. */
export function languagePreference(): LanguagePreference {
  return preference;
}

function languageSubtag(entry: string): string | null {
  try {
    const [canonical] = Intl.getCanonicalLocales(entry);
    return canonical ? new Intl.Locale(canonical).language.toLowerCase() : null;
  } catch {
    // Not a language tag.
    return null;
  }
}

/**
 * "en" and "zh-CN" stand as they are; anything else follows the first preferred language: any
 * Chinese tag (zh, zh-TW, zh-Hant-HK) gives "zh-CN", everything else, an empty list and a text
 * that is not a language tag give "en".
 */
export function resolveLanguage(pref: string | null | undefined, preferredLanguages: readonly string[]): Language {
  if (pref === 'en' || pref === 'zh-CN') return pref;
  const first = (preferredLanguages[0] ?? '').trim();
  if (!first) return 'en';
  return languageSubtag(first) === 'zh' ? 'zh-CN' : 'en';
}

function systemLanguages(): readonly string[] {
  if (typeof navigator === 'undefined') return [];
  if (Array.isArray(navigator.languages) && navigator.languages.length > 0) return navigator.languages;
  return navigator.language ? [navigator.language] : [];
}

/**
 * Stores the preference, resolves it against the system's preferred languages as they are now and
 * sets the document root's lang. A later change of the system language applies at the next call.
 */
export function setLanguage(pref: LanguagePreference, preferredLanguages: readonly string[] = systemLanguages()): void {
  preference = pref;
  const language = resolveLanguage(pref, preferredLanguages);
  setResolvedLanguage(language);
  if (typeof document !== 'undefined') document.documentElement.lang = language;
}
