/**
 * Key chords: the text form stored in the settings' "hotkey" and validated by the back end
 * ("Control+Command+C": modifiers first, then one main key, joined by "+"), reading a key press
 * into that form, and showing a chord as glyphs and as a spoken label.
 *
 * The wire names are the same on every platform; what "Command" means on a Linux keyboard depends
 * on the chord's scope. The global chord (the hotkey the desktop grabs) keeps Command = Super. The
 * page's own chords ("Command+K" and the like) are served by Ctrl, with Super held accepted too,
 * and their caps read "Ctrl". `commandKey` decides both, for every cap and every key handler.
 */
import { translate } from '$lib/i18n';

export type Platform = 'macos' | 'linux';

/** "global": the desktop-wide hotkey; "page": a chord the page itself handles. */
export type ChordScope = 'page' | 'global';

/** The physical key that serves a chord's "Command" on this platform, in this scope. */
export function commandKey(platform: Platform, scope: ChordScope): 'Command' | 'Control' | 'Super' {
  if (platform === 'macos') return 'Command';
  return scope === 'global' ? 'Super' : 'Control';
}

/** The modifier flags of a key press; superKey is a held Super key the event does not report. */
export interface ModifierFlags {
  ctrlKey: boolean;
  metaKey: boolean;
  superKey?: boolean;
}

/**
 * Whether a page chord's "Command" is held: the key `commandKey` names for the page, or the other
 * of Control and Command/Super, which the page treats alike (WebKitGTK reports Super in no flag,
 * hence superKey).
 */
export function pageCommandHeld(press: ModifierFlags, platform: Platform = detectPlatform()): boolean {
  const served = commandKey(platform, 'page') === 'Control' ? press.ctrlKey : press.metaKey;
  return served || press.ctrlKey || press.metaKey || press.superKey === true;
}

export type ParseResult =
  | { valid: true; shortcut: string }
  | { valid: false; code: 'invalid_input' | 'invalid_combination' };

/** The fields of a key-down event this module reads. */
export interface KeyEventLike {
  key: string;
  code: string;
  ctrlKey: boolean;
  altKey: boolean;
  shiftKey: boolean;
  metaKey: boolean;
}

export const MODIFIERS = ['Control', 'Alt', 'Shift', 'Command'] as const;

const NAMED_KEYS = [
  'ArrowUp',
  'ArrowDown',
  'ArrowLeft',
  'ArrowRight',
  'Backspace',
  'Delete',
  'Home',
  'End',
  'PageUp',
  'PageDown',
  'Enter',
  'Escape',
  'Tab'
];

const MAIN_KEYS = new Set<string>([
  ...'ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789'.split(''),
  ...Array.from({ length: 12 }, (_, i) => `F${i + 1}`),
  ...NAMED_KEYS,
  'Space'
]);

const MODIFIER_KEY_VALUES = new Set(['Alt', 'Control', 'Meta', 'Shift']);
const FUNCTION_KEY = /^F(?:[1-9]|1[0-2])$/;

/**
 * "linux" on a Linux web view, else "macos" (the program's rules are the macOS ones everywhere).
 * Linux is tested first: a web view may quote a Mac user agent for compatibility while its
 * platform text still says Linux.
 */
export function detectPlatform(
  nav: { userAgent?: string; platform?: string } | undefined = typeof navigator === 'undefined' ? undefined : navigator
): Platform {
  const text = `${nav?.userAgent ?? ''} ${nav?.platform ?? ''}`.toLowerCase();
  if (text.includes('linux')) return 'linux';
  return 'macos';
}

/** The chord a new installation uses. */
export function defaultShortcut(_platform: Platform = 'macos'): string {
  return 'Control+Command+C';
}

/** The main key a key event names, or null for a modifier alone or a key outside the lists. */
export function mainKeyOf(event: Pick<KeyEventLike, 'key' | 'code'>): string | null {
  const { key, code } = event;
  if (MODIFIER_KEY_VALUES.has(key)) return null;
  // The physical key wins over the produced character, so Option-C still reads as C.
  if (/^Key[A-Z]$/.test(code)) return code.slice(3);
  if (/^Digit[0-9]$/.test(code)) return code.slice(5);
  if (FUNCTION_KEY.test(key)) return key;
  if (/^[a-zA-Z0-9]$/.test(key)) return key.toUpperCase();
  if (NAMED_KEYS.includes(key)) return key;
  if (key === ' ' || key === 'Spacebar') return 'Space';
  return null;
}

/** Reads a key-down event into a chord, validated as `validateShortcut` does. */
export function parseKeyEvent(event: KeyEventLike, platform: Platform = 'macos'): ParseResult {
  const mainKey = mainKeyOf(event);
  if (mainKey === null) return { valid: false, code: 'invalid_input' };
  const parts: string[] = [];
  if (event.ctrlKey) parts.push('Control');
  if (event.altKey) parts.push('Alt');
  if (event.shiftKey) parts.push('Shift');
  if (event.metaKey) parts.push('Command');
  parts.push(mainKey);
  return validateShortcut(parts.join('+'), platform);
}

/** Checks a chord text: known modifiers, each once, at least one, and a known main key. */
export function validateShortcut(text: string, _platform: Platform = 'macos'): ParseResult {
  const parts = String(text).split('+').map((part) => part.trim());
  const mainKey = parts[parts.length - 1];
  const modifiers = parts.slice(0, -1);
  const known = new Set<string>(MODIFIERS);
  const invalid =
    !MAIN_KEYS.has(mainKey) ||
    modifiers.length === 0 ||
    new Set(modifiers).size !== modifiers.length ||
    modifiers.some((modifier) => !known.has(modifier));
  if (invalid) return { valid: false, code: 'invalid_combination' };
  return { valid: true, shortcut: parts.join('+') };
}

const MAC_GLYPHS: Record<string, string> = {
  Control: '⌃',
  Alt: '⌥',
  Shift: '⇧',
  Command: '⌘'
};

const LINUX_GLYPHS: Record<string, string> = {
  Control: 'Ctrl',
  Alt: 'Alt',
  Shift: 'Shift',
  Super: 'Super'
};

const KEY_GLYPHS: Record<string, string> = {
  ArrowUp: '↑',
  ArrowDown: '↓',
  ArrowLeft: '←',
  ArrowRight: '→',
  Enter: '↩',
  Backspace: '⌫',
  Delete: '⌦',
  Space: 'Space'
};

function lookup(table: Record<string, string>, part: string): string | undefined {
  return Object.hasOwn(table, part) ? table[part] : undefined;
}

/** A chord's parts with "Command" replaced by the key that serves it (see `commandKey`). */
function servedParts(shortcut: string, platform: Platform, scope: ChordScope): string[] {
  const command = commandKey(platform, scope);
  const parts = String(shortcut).split('+');
  if (command === 'Command' || !parts.includes('Command')) return parts;
  // A page chord holding both Control and Command is one Ctrl on Linux.
  const mapped = parts.map((part) => (part === 'Command' ? command : part));
  return mapped.filter((part, index) => index === mapped.length - 1 || mapped.indexOf(part) === index);
}

/** The display tokens of a chord (or of a single key such as "/" or "Enter"). */
export function shortcutGlyphs(shortcut: string, platform: Platform = 'macos', scope: ChordScope = 'page'): string[] {
  const modifiers = platform === 'linux' ? LINUX_GLYPHS : MAC_GLYPHS;
  return servedParts(shortcut, platform, scope).map((part) => lookup(modifiers, part) ?? lookup(KEY_GLYPHS, part) ?? part);
}

const MAC_SPOKEN_MODIFIERS: Record<string, string> = {
  Control: 'Control',
  Alt: 'Option',
  Shift: 'Shift',
  Command: 'Command'
};

const LINUX_SPOKEN_MODIFIERS: Record<string, string> = {
  Control: 'Control',
  Alt: 'Alt',
  Shift: 'Shift',
  Super: 'Super'
};

const SPOKEN_KEY_TEXTS: Record<string, string> = {
  ArrowUp: 'shortcut.up',
  ArrowDown: 'shortcut.down',
  ArrowLeft: 'shortcut.left',
  ArrowRight: 'shortcut.right',
  Enter: 'shortcut.enter',
  Backspace: 'shortcut.backspace',
  Delete: 'shortcut.delete',
  Space: 'shortcut.space'
};

/** Keys read as "<name> key"; the name is the same word in both languages. */
const SPOKEN_KEY_NAMES: Record<string, string> = {
  Escape: 'Escape',
  Home: 'Home',
  End: 'End',
  PageUp: 'Page Up',
  PageDown: 'Page Down',
  Tab: 'Tab',
  ',': ',',
  '/': '/'
};

/** The accessible reading of a chord in the window's language, e.g. "Control plus Command plus C". */
export function shortcutSpokenLabel(shortcut: string, platform: Platform = 'macos', scope: ChordScope = 'page'): string {
  const modifiers = platform === 'linux' ? LINUX_SPOKEN_MODIFIERS : MAC_SPOKEN_MODIFIERS;
  return servedParts(shortcut, platform, scope)
    .map((part) => {
      const modifier = lookup(modifiers, part);
      if (modifier !== undefined) return modifier;
      const textKey = lookup(SPOKEN_KEY_TEXTS, part);
      if (textKey !== undefined) return translate(textKey);
      const keyName = lookup(SPOKEN_KEY_NAMES, part);
      if (keyName !== undefined) return translate('shortcut.key', { key: keyName });
      return part;
    })
    .join(translate('shortcut.join'));
}
