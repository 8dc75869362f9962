// Source rules of the pages: clip text is shown as text, never as markup, and inline styles are
// set property by property (style: directives), so a clip's text can never add a declaration.
import { readdirSync, readFileSync } from 'node:fs';
import { join, relative } from 'node:path';
import { fileURLToPath } from 'node:url';
import { describe, expect, it } from 'vitest';

const sourceDir = fileURLToPath(new URL('../src', import.meta.url));

function sources(dir: string): { path: string; text: string }[] {
  return readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = join(dir, entry.name);
    if (entry.isDirectory()) return sources(full);
    if (!/\.(svelte|ts)$/.test(entry.name) || /\.test\.ts$/.test(entry.name)) return [];
    return [{ path: relative(sourceDir, full), text: readFileSync(full, 'utf8') }];
  });
}

/** Lines of text that match pattern, as "path:line". */
function offenders(files: { path: string; text: string }[], pattern: RegExp): string[] {
  return files.flatMap(({ path, text }) =>
    text.split('\n').flatMap((line, index) => (pattern.test(line) ? [`${path}:${index + 1}`] : []))
  );
}

describe('markup rules', () => {
  const files = sources(sourceDir);
  const components = files.filter((file) => file.path.endsWith('.svelte'));

  it('finds the sources', () => {
    expect(components.length).toBeGreaterThan(5);
  });

  it.each([
    ['no {@html} block', /\{@html\b/],
    ['no style attribute built from an expression', /\bstyle=(\{|"[^"]*\{)/],
    ['no HTML written into the document from script', /\.(innerHTML|outerHTML)\s*=|insertAdjacentHTML|document\.write\(/]
  ])('%s', (_rule, pattern) => {
    expect(offenders(files, pattern)).toEqual([]);
  });

  it('catches the forms it forbids', () => {
    const sample = [{ path: 'x.svelte', text: '<p>{@html text}</p>\n<i style="color: {c}"></i>\n<b style={s}></b>' }];
    expect(offenders(sample, /\{@html\b/)).toEqual(['x.svelte:1']);
    expect(offenders(sample, /\bstyle=(\{|"[^"]*\{)/)).toEqual(['x.svelte:2', 'x.svelte:3']);
  });
});
