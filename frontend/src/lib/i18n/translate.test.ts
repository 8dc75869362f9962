import { afterEach, describe, expect, it } from 'vitest';
import { setResolvedLanguage, translate, type Language, type TranslationParameters } from './index';

afterEach(() => setResolvedLanguage('en'));

describe('translate', () => {
  it.each<[string, Language, string, TranslationParameters | undefined, string]>([
    ['a text without placeholders', 'en', 'history.paste', undefined, 'Paste'],
    ['the same key in Chinese', 'zh-CN', 'history.paste', undefined, '粘贴'],
    ['a value holding braces is not scanned again', 'en', 'history.viewFile', { index: 2, name: '{plan}.txt' }, 'View file 2: {plan}.txt'],
    ['a value naming another placeholder stays as it is', 'en', 'quick.moreFiles', { name: '{count}', count: 3 }, '{count}, +3 more'],
    ['replacement patterns in a value are inserted verbatim', 'en', 'history.openDomain', { domain: "$&$1$'" }, "Open $&$1$'"],
    ['two placeholders in English', 'en', 'quick.moreFiles', { name: 'a.png', count: 3 }, 'a.png, +3 more'],
    ['two placeholders in Chinese', 'zh-CN', 'quick.moreFiles', { name: 'a.png', count: 3 }, 'a.png，另有 3 个'],
    ['placeholders in another order in Chinese', 'zh-CN', 'onboarding.stepLabel', { current: 1, total: 3, name: '基本用法', status: '当前步骤' }, '第 1 步，共 3 步：基本用法，当前步骤'],
    ['zero is a value, not a missing one', 'en', 'settings.days', { count: 0 }, '0 days'],
    ['the empty text is a value', 'en', 'settings.skippedVersion', { version: '' }, 'Skipped version '],
    ['a formatted number is inserted as given', 'en', 'settings.items', { count: '1,234' }, '1,234 items'],
    ['parameters the text does not use are ignored', 'en', 'settings.days', { count: 7, unused: 'x' }, '7 days'],
    // Only "en" and "zh-CN" exist; any other value reads the English table.
    ['a language other than zh-CN reads English', 'fr' as Language, 'history.paste', undefined, 'Paste']
  ])('%s', (_name, language, key, parameters, expected) => {
    setResolvedLanguage(language);
    expect(translate(key, parameters)).toBe(expected);
  });

  it.each<[string, Language, string, TranslationParameters | undefined, string]>([
    ['no parameters at all', 'en', 'settings.days', undefined, 'Missing translation parameter for settings.days'],
    ['one of two parameters', 'en', 'quick.moreFiles', { name: 'a.png' }, 'Missing translation parameter for quick.moreFiles'],
    ['one of two parameters in Chinese', 'zh-CN', 'quick.moreFiles', { name: 'a.png' }, 'Missing translation parameter for quick.moreFiles'],
    ['a parameter that is only inherited', 'en', 'settings.days', Object.create({ count: 1 }) as TranslationParameters, 'Missing translation parameter for settings.days'],
    // No fallback from a key to itself: an unknown key is a programming error.
    ['an unknown key', 'en', 'history.noSuchKey', undefined, 'Unknown translation key history.noSuchKey'],
    ['an unknown key in Chinese', 'zh-CN', 'history.noSuchKey', undefined, 'Unknown translation key history.noSuchKey'],
    ['a name that only Object.prototype has', 'en', 'constructor', undefined, 'Unknown translation key constructor'],
    ['a namespace without a segment', 'en', 'history', undefined, 'Unknown translation key history']
  ])('fails for %s', (_name, language, key, parameters, message) => {
    setResolvedLanguage(language);
    expect(() => translate(key, parameters)).toThrowError(new Error(message));
  });
});
