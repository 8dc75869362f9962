// Catalogue consistency check: every message key the front-end code uses must exist in
// both languages, and both languages must hold the same keys. A missing key only shows
// up at run time (translate throws), often on a rarely visited screen, so this check
// scans the sources instead of waiting for that screen to be opened.
//
// Uses are found in string literals: a literal that is a whole key ("history.paste",
// wherever it stands: a translate call, a lookup table, a component property), and
// keys built at run time, which must belong to one of the declared families below.

/** Namespaces of the catalogue; only literals under these are taken for keys. */
export const namespaces = [
  'common',
  'startup',
  'history',
  'filter',
  'meta',
  'paste',
  'quick',
  'permission',
  'onboarding',
  'settings',
  'shortcut',
  'error',
  'update'
] as const;

const namespaceGroup = namespaces.join('|');
/** A whole key: a namespace, then one or more dotted segments. */
const KEY_PATTERN = new RegExp(`^(?:${namespaceGroup})(?:\\.[A-Za-z0-9_]+)+$`);
/** The fixed start of a key built at run time: a namespace and segments, ending in the text before the variable part. */
const KEY_HEAD_PATTERN = new RegExp(`^(?:${namespaceGroup})\\.(?:[A-Za-z0-9_]+\\.)*[A-Za-z0-9_]*$`);

/**
 * A set of keys formed at run time from a value: head + value + tail. The code may
 * build keys with this head and tail; every value of the set must then have its key.
 */
export interface KeyFamily {
  readonly description: string;
  readonly head: string;
  readonly tail: string;
  readonly keys: readonly string[];
}

const shortcutReferenceNames = [
  'search',
  'openSettings',
  'itemActions',
  'menuNavigation',
  'backLayers',
  'closePanel',
  'moveSelection',
  'firstLast',
  'pages',
  'visible',
  'paste',
  'pastePlain',
  'open',
  'copyPlain',
  'remove',
  'switchFile',
  'previousNextFile',
  'firstLastFile',
  'switchCategory',
  'enterDetail',
  'returnCategory',
  'returnHistory'
];

export const keyFamilies: readonly KeyFamily[] = [
  {
    // The category "permissions" is labelled by "settings.permissionsNav", whose own
    // key ends in a segment the code can write literally.
    description: 'settings category labels',
    head: 'settings.',
    tail: '',
    keys: [
      ...['general', 'history', 'appearance', 'shortcuts', 'updates', 'about'].map(
        (category) => `settings.${category}`
      ),
      'settings.permissionsNav'
    ]
  },
  {
    description: 'onboarding step names',
    head: 'onboarding.step.',
    tail: '',
    keys: ['overview', 'practice', 'auto_paste'].map((step) => `onboarding.step.${step}`)
  },
  {
    description: 'onboarding example labels',
    head: 'onboarding.example.',
    tail: '',
    keys: ['image', 'link', 'text'].map((example) => `onboarding.example.${example}`)
  },
  {
    description: 'onboarding practice page texts',
    head: 'onboarding.practice.page',
    tail: '.text',
    keys: [2, 3].map((page) => `onboarding.practice.page${page}.text`)
  },
  {
    // The shortcut reference forms each description key by appending "Desc" to its name key.
    description: 'shortcut reference descriptions',
    head: '',
    tail: 'Desc',
    keys: shortcutReferenceNames.map((name) => `shortcut.${name}Desc`)
  }
];

/** A key use found in one source text. */
export type KeyUse =
  | { readonly kind: 'literal'; readonly key: string; readonly line: number }
  | { readonly kind: 'built'; readonly head: string; readonly tail: string | null; readonly line: number };

/** A string literal of the source: its static chunks (one, or several around ${…} holes). */
interface Literal {
  readonly chunks: string[];
  readonly line: number;
}

// Reads the string literals of a script or component source, skipping comments. Not a
// full parser: a quote inside a regular expression can mislead it, but only up to the
// end of that line, because ordinary strings never span lines.
function readLiterals(source: string): Literal[] {
  const literals: Literal[] = [];
  let line = 1;
  let i = 0;

  const readQuoted = (quote: string): void => {
    const start = line;
    let value = '';
    i += 1;
    while (i < source.length && source[i] !== quote && source[i] !== '\n') {
      if (source[i] === '\\' && i + 1 < source.length) {
        value += source[i + 1];
        i += 2;
      } else {
        value += source[i];
        i += 1;
      }
    }
    if (source[i] === quote) i += 1;
    literals.push({ chunks: [value], line: start });
  };

  const readTemplate = (): void => {
    const start = line;
    const chunks: string[] = [''];
    i += 1;
    while (i < source.length && source[i] !== '`') {
      const c = source[i];
      if (c === '\\' && i + 1 < source.length) {
        chunks[chunks.length - 1] += source[i + 1];
        i += 2;
      } else if (c === '$' && source[i + 1] === '{') {
        i += 2;
        skipExpression();
        chunks.push('');
      } else {
        if (c === '\n') line += 1;
        chunks[chunks.length - 1] += c;
        i += 1;
      }
    }
    i += 1;
    literals.push({ chunks, line: start });
  };

  // Skips the code of a ${…} hole up to its closing brace, reading the literals inside it.
  const skipExpression = (): void => {
    let depth = 1;
    while (i < source.length && depth > 0) {
      const c = source[i];
      if (c === '{') {
        depth += 1;
        i += 1;
      } else if (c === '}') {
        depth -= 1;
        i += 1;
      } else if (c === "'" || c === '"') {
        readQuoted(c);
      } else if (c === '`') {
        readTemplate();
      } else {
        if (c === '\n') line += 1;
        i += 1;
      }
    }
  };

  while (i < source.length) {
    const c = source[i];
    if (c === '\n') {
      line += 1;
      i += 1;
    } else if (c === '/' && source[i + 1] === '/') {
      while (i < source.length && source[i] !== '\n') i += 1;
    } else if (c === '/' && source[i + 1] === '*') {
      const end = source.indexOf('*/', i + 2);
      const stop = end < 0 ? source.length : end + 2;
      for (let j = i; j < stop; j += 1) if (source[j] === '\n') line += 1;
      i = stop;
    } else if (c === '<' && source.startsWith('<!--', i)) {
      const end = source.indexOf('-->', i + 4);
      const stop = end < 0 ? source.length : end + 3;
      for (let j = i; j < stop; j += 1) if (source[j] === '\n') line += 1;
      i = stop;
    } else if (c === "'" || c === '"') {
      readQuoted(c);
    } else if (c === '`') {
      readTemplate();
    } else {
      i += 1;
    }
  }
  return literals;
}

/**
 * Every catalogue key use in one source text (script, or component with markup). A template
 * that starts with its variable part counts only when its tail is that of one of families.
 */
export function findKeyUses(source: string, families: readonly KeyFamily[] = keyFamilies): KeyUse[] {
  const uses: KeyUse[] = [];
  for (const { chunks, line } of readLiterals(source)) {
    if (chunks.length === 1) {
      const [text] = chunks;
      if (KEY_PATTERN.test(text)) {
        uses.push({ kind: 'literal', key: text, line });
      } else if (text.endsWith('.') && KEY_HEAD_PATTERN.test(text)) {
        // "settings." + category: the rest of the key is not visible here.
        uses.push({ kind: 'built', head: text, tail: null, line });
      }
      continue;
    }
    const head = chunks[0];
    const tail = chunks[chunks.length - 1];
    if (KEY_HEAD_PATTERN.test(head) || (head === '' && families.some((f) => f.head === '' && f.tail === tail))) {
      uses.push({ kind: 'built', head, tail, line });
    }
  }
  return uses;
}

/** One source file to check: a path for the report and its text. */
export interface SourceFile {
  readonly path: string;
  readonly text: string;
}

/**
 * Compares the key sets of the tables and checks every key use of the sources against
 * them. Returns one line per problem; an empty list means the catalogue is consistent.
 */
export function checkCatalogue(
  tables: Readonly<Record<string, Readonly<Record<string, string>>>>,
  sources: readonly SourceFile[],
  families: readonly KeyFamily[] = keyFamilies
): string[] {
  const problems: string[] = [];
  const languages = Object.keys(tables);
  const missingIn = (key: string): string[] =>
    languages.filter((language) => !Object.hasOwn(tables[language], key));

  const allKeys = new Set(languages.flatMap((language) => Object.keys(tables[language])));
  for (const key of [...allKeys].sort()) {
    const missing = missingIn(key);
    if (missing.length > 0) problems.push(`key ${key} is missing in ${missing.join(', ')}`);
  }

  for (const family of families) {
    for (const key of family.keys) {
      const missing = missingIn(key);
      if (missing.length > 0) {
        problems.push(`key ${key} (${family.description}) is missing in ${missing.join(', ')}`);
      }
    }
  }

  for (const { path, text } of sources) {
    for (const use of findKeyUses(text, families)) {
      if (use.kind === 'literal') {
        const missing = missingIn(use.key);
        if (missing.length > 0) {
          problems.push(`${path}:${use.line}: key ${use.key} is missing in ${missing.join(', ')}`);
        }
        continue;
      }
      const covered = families.some(
        (family) => family.head === use.head && (use.tail === null || family.tail === use.tail)
      );
      if (!covered) {
        const shown = use.tail === null ? `${use.head}…` : `${use.head}\${…}${use.tail}`;
        problems.push(`${path}:${use.line}: key built at run time (${shown}) belongs to no declared key family`);
      }
    }
  }
  return problems;
}
