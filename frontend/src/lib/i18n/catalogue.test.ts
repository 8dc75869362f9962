import { describe, expect, it } from 'vitest';
import { catalogues, type Language } from './index';

const languages = Object.keys(catalogues) as Language[];
const placeholderNames = (text: string): string[] =>
  [...text.matchAll(/\{([A-Za-z0-9_]+)\}/g)].map((match) => match[1]).sort();

describe('message tables', () => {
  it('both languages hold the same keys', () => {
    expect(Object.keys(catalogues['zh-CN']).sort()).toEqual(Object.keys(catalogues.en).sort());
  });

  it('every key is a namespace followed by dotted segments', () => {
    const keyShape =
      /^(common|startup|history|filter|meta|paste|quick|permission|onboarding|settings|shortcut|error|update)(\.[a-z][A-Za-z0-9_]*)+$/;
    expect(Object.keys(catalogues.en).filter((key) => !keyShape.test(key))).toEqual([]);
  });

  // A placeholder that only one language has would either stay unfilled (and throw) in
  // that language or drop the value there; braces that are not a placeholder would be
  // shown raw.
  it.each(languages)('every %s text has the same placeholders as English and no other braces', (language) => {
    const mismatches = Object.entries(catalogues.en).flatMap(([key, english]) => {
      const text = catalogues[language][key as keyof typeof catalogues.en];
      const stray = text.replace(/\{[A-Za-z0-9_]+\}/g, '').match(/[{}]/);
      const same = placeholderNames(text).join() === placeholderNames(english).join();
      return text.trim() === '' || stray || !same ? [key] : [];
    });
    expect(mismatches).toEqual([]);
  });
});
