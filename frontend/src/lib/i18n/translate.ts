// Text lookup with named placeholders.

import { catalogues, type MessageKey } from './catalogue';
import { resolvedLanguage } from './language.svelte';

/** Values for the placeholders of one text, by placeholder name. */
export type TranslationParameters = Readonly<Record<string, string | number>>;

// A placeholder is "{name}" with a name of ASCII letters, digits or underscores.
const PLACEHOLDER = /\{([A-Za-z0-9_]+)\}/g;

/**
 * The text of key in the window's resolved language, with each placeholder replaced by
 * the parameter of that name. Throws when the key is not in the catalogue or when a
 * placeholder has no parameter: both are programming errors, and a raw "{name}" must
 * never reach the screen. Reads the resolved language reactively.
 */
export function translate(key: MessageKey | (string & {}), parameters?: TranslationParameters): string {
  const table = resolvedLanguage() === 'zh-CN' ? catalogues['zh-CN'] : catalogues.en;
  // hasOwn, not "in": a key such as "constructor" must not find Object.prototype members.
  if (!Object.hasOwn(table, key)) {
    throw new Error(`Unknown translation key ${key}`);
  }
  let missing = false;
  // One pass over the catalogue text only: an inserted value is never scanned again,
  // so a file name like "{plan}.txt" is shown as it is.
  const text = table[key as MessageKey].replace(PLACEHOLDER, (placeholder: string, name: string) => {
    if (parameters != null && Object.hasOwn(parameters, name)) {
      return String(parameters[name]);
    }
    missing = true;
    return placeholder;
  });
  if (missing) {
    throw new Error(`Missing translation parameter for ${key}`);
  }
  return text;
}
