import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';
import { en } from '../src/lib/i18n/en';
import { zhCN } from '../src/lib/i18n/zh-CN';
import { checkCatalogue, findKeyUses, type KeyFamily } from './check-catalogue';

const frontendDir = fileURLToPath(new URL('..', import.meta.url));
const sourceDir = join(frontendDir, 'src');

// The two tables hold every key as a literal, and tests may name keys that do not
// exist on purpose; neither is a use by the program.
const tableFiles = new Set(['src/lib/i18n/en.ts', 'src/lib/i18n/zh-CN.ts']);
const isScanned = (path: string): boolean =>
  /\.(ts|js|svelte)$/.test(path) && !/\.test\.[jt]s$/.test(path) && !tableFiles.has(path);

function programSources(dir: string): { path: string; text: string }[] {
  const found: { path: string; text: string }[] = [];
  for (const entry of readdirSync(dir, { withFileTypes: true })) {
    const full = join(dir, entry.name);
    if (entry.isDirectory()) {
      found.push(...programSources(full));
    } else if (entry.isFile() && isScanned(relative(frontendDir, full))) {
      found.push({ path: relative(frontendDir, full), text: readFileSync(full, 'utf8') });
    }
  }
  return found;
}

describe('message catalogue', () => {
  it('has every key the front end uses, in both languages, and the same keys in each', () => {
    const sources = programSources(sourceDir);
    expect(sources.length).toBeGreaterThan(0);
    expect(checkCatalogue({ en, 'zh-CN': zhCN }, sources)).toEqual([]);
  });
});

describe('catalogue check', () => {
  const tables = {
    en: { 'history.paste': 'Paste', 'settings.general': 'General', 'common.only': 'x' },
    'zh-CN': { 'history.paste': '粘贴', 'settings.general': '通用', 'common.extra': 'y' }
  };
  const families: KeyFamily[] = [
    { description: 'categories', head: 'settings.', tail: '', keys: ['settings.general'] },
    { description: 'descriptions', head: '', tail: 'Desc', keys: [] }
  ];
  const problemsOf = (text: string): string[] =>
    checkCatalogue(
      { en: { ...tables.en, 'common.extra': 'y' }, 'zh-CN': { ...tables['zh-CN'], 'common.only': 'x' } },
      [{ path: 'a.ts', text }],
      families
    );

  it('reports keys that only one language has', () => {
    expect(checkCatalogue(tables, [], families)).toEqual([
      'key common.extra is missing in en',
      'key common.only is missing in zh-CN'
    ]);
  });

  it('reports a run-time family member that a language lacks', () => {
    const withGap: KeyFamily[] = [{ description: 'steps', head: 'x.', tail: '', keys: ['history.gone'] }];
    expect(checkCatalogue({ en: {}, 'zh-CN': {} }, [], withGap)).toEqual([
      'key history.gone (steps) is missing in en, zh-CN'
    ]);
  });

  it.each([
    ['a known key in a call', "t('history.paste')", []],
    ['an unknown key in a call', "translate('history.pasted')", ['a.ts:1: key history.pasted is missing in en, zh-CN']],
    ['an unknown key in a lookup table', 'const keys = {\n  A: "error.gone"\n};', ['a.ts:2: key error.gone is missing in en, zh-CN']],
    ['an unknown key in markup', '<p>{translate("quick.gone")}</p>', ['a.ts:1: key quick.gone is missing in en, zh-CN']],
    ['an unknown key in a plain template', 'translate(`meta.gone`)', ['a.ts:1: key meta.gone is missing in en, zh-CN']],
    ['a key in a line comment', "// translate('history.gone')", []],
    ['a key in a block comment', "/* 'history.gone' */ t('history.paste')", []],
    ['a key in a markup comment', "<!-- t('history.gone') -->", []],
    ['an apostrophe in a comment before a key', "// the window's text\nt('history.gone')", ['a.ts:2: key history.gone is missing in en, zh-CN']],
    ['text outside the namespaces', "load('./history.svelte'); emit('history_changed'); f('x.y')", []],
    ['a family key built by template', 'translate(`settings.${category}`)', []],
    ['a family key built by concatenation', "translate('settings.' + category)", []],
    ['a description key built from a name key', 'translate(`${row.name}Desc`)', []],
    ['a key built outside every family', 'translate(`filter.${kind}`)', ['a.ts:1: key built at run time (filter.${…}) belongs to no declared key family']],
    ['a concatenated key outside every family', "translate('onboarding.step.' + s)", ['a.ts:1: key built at run time (onboarding.step.…) belongs to no declared key family']],
    ['an unknown key inside a template hole', "`${translate('common.gone')} x`", ['a.ts:1: key common.gone is missing in en, zh-CN']]
  ])('%s', (_name, text, expected) => {
    expect(problemsOf(text)).toEqual(expected);
  });

  it('counts lines across multi-line templates', () => {
    const uses = findKeyUses("const a = `one\ntwo`;\nt('history.paste');");
    expect(uses).toEqual([{ kind: 'literal', key: 'history.paste', line: 3 }]);
  });
});
