import { describe, expect, it } from 'vitest';
import { resolvedLanguage } from '$lib/i18n';
import { languagePreference, resolveLanguage, setLanguage } from './language.svelte';

describe('resolveLanguage', () => {
  it.each([
    ['en', ['zh-CN'], 'en'],
    ['zh-CN', ['en-US'], 'zh-CN'],
    ['system', ['zh-TW', 'en'], 'zh-CN'],
    ['system', ['zh-Hant-HK'], 'zh-CN'],
    ['system', ['zh'], 'zh-CN'],
    ['system', ['  zh-Hans  '], 'zh-CN'],
    ['system', ['ZH-cn'], 'zh-CN'],
    ['system', ['en-GB', 'zh-CN'], 'en'],
    ['system', ['fr-FR'], 'en'],
    ['system', [], 'en'],
    ['system', [''], 'en'],
    ['system', ['   '], 'en'],
    ['system', ['not a tag, really!'], 'en'],
    ['system', ['zh_CN'], 'en'],
    ['system', ['C'], 'en'],
    // A damaged preference is read like "system".
    ['fr', ['zh-CN'], 'zh-CN']
  ])('preference %j with %j resolves to %j', (preference, preferred, resolved) => {
    expect(resolveLanguage(preference, preferred)).toBe(resolved);
  });
});

describe('setLanguage', () => {
  it('stores the preference and the resolved language together', () => {
    setLanguage('system', ['zh-TW']);
    expect([languagePreference(), resolvedLanguage()]).toEqual(['system', 'zh-CN']);
    setLanguage('en', ['zh-TW']);
    expect([languagePreference(), resolvedLanguage()]).toEqual(['en', 'en']);
  });
});
