import { beforeEach, describe, expect, it } from 'vitest';
import { setResolvedLanguage } from '$lib/i18n';
import {
  defaultShortcut,
  detectPlatform,
  parseKeyEvent,
  shortcutGlyphs,
  shortcutSpokenLabel,
  validateShortcut,
  type KeyEventLike
} from './chords';

beforeEach(() => setResolvedLanguage('en'));

const MAC_UA = 'Mozilla/5.0 (Macintosh; Intel Mac OS X 10_15_7) AppleWebKit/605.1.15 (KHTML, like Gecko)';
const LINUX_UA = 'Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15 (KHTML, like Gecko) Version/17.0 Safari/605.1.15';

describe('detectPlatform and defaultShortcut', () => {
  it.each([
    [{ userAgent: MAC_UA, platform: 'MacIntel' }, 'macos'],
    [{ userAgent: LINUX_UA, platform: 'Linux x86_64' }, 'linux'],
    // A Linux web view that quotes a Mac user agent is still Linux by its platform text.
    [{ userAgent: MAC_UA, platform: 'Linux x86_64' }, 'linux'],
    [{ userAgent: 'Mozilla/5.0 (Windows NT 10.0; Win64; x64)', platform: 'Win32' }, 'macos'],
    [{}, 'macos']
  ])('%j is %s', (nav, platform) => {
    expect(detectPlatform(nav)).toBe(platform);
  });

  it('uses the same default chord everywhere', () => {
    expect(defaultShortcut('macos')).toBe('Control+Command+C');
    expect(defaultShortcut('linux')).toBe('Control+Command+C');
  });
});

function press(key: string, code: string, mods: Partial<KeyEventLike> = {}): KeyEventLike {
  return { key, code, ctrlKey: false, altKey: false, shiftKey: false, metaKey: false, ...mods };
}

describe('parseKeyEvent', () => {
  it.each([
    ['all four modifiers with K', press('k', 'KeyK', { ctrlKey: true, altKey: true, shiftKey: true, metaKey: true }), { valid: true, shortcut: 'Control+Alt+Shift+Command+K' }],
    ['Option-C producing ç', press('ç', 'KeyC', { altKey: true }), { valid: true, shortcut: 'Alt+C' }],
    ['Shift-digit producing a symbol', press('!', 'Digit1', { shiftKey: true, ctrlKey: true }), { valid: true, shortcut: 'Control+Shift+1' }],
    ['function key', press('F5', 'F5', { metaKey: true }), { valid: true, shortcut: 'Command+F5' }],
    ['F13 is outside the list', press('F13', 'F13', { metaKey: true }), { valid: false, code: 'invalid_input' }],
    ['letter by key value on an unknown code', press('q', '', { ctrlKey: true }), { valid: true, shortcut: 'Control+Q' }],
    ['space character', press(' ', 'Space', { ctrlKey: true }), { valid: true, shortcut: 'Control+Space' }],
    ['legacy Spacebar', press('Spacebar', '', { ctrlKey: true }), { valid: true, shortcut: 'Control+Space' }],
    ['named key', press('PageDown', 'PageDown', { altKey: true }), { valid: true, shortcut: 'Alt+PageDown' }],
    ['modifier alone', press('Meta', 'MetaLeft', { metaKey: true }), { valid: false, code: 'invalid_input' }],
    ['shift alone', press('Shift', 'ShiftLeft', { shiftKey: true }), { valid: false, code: 'invalid_input' }],
    ['letter without modifier', press('a', 'KeyA'), { valid: false, code: 'invalid_combination' }],
    ['Command with comma', press(',', 'Comma', { metaKey: true }), { valid: false, code: 'invalid_input' }],
    ['non-ASCII letter on an unknown code', press('ö', '', { ctrlKey: true }), { valid: false, code: 'invalid_input' }]
  ])('%s', (_name, event, result) => {
    expect(parseKeyEvent(event, 'macos')).toEqual(result);
    // The wire form is the same on a Linux keyboard ("Command" is the Super key there).
    expect(parseKeyEvent(event, 'linux')).toEqual(result);
  });
});

describe('validateShortcut', () => {
  it.each([
    ['Control+Command+C', { valid: true, shortcut: 'Control+Command+C' }],
    [' Control + Command + C ', { valid: true, shortcut: 'Control+Command+C' }],
    ['Shift+Alt+ArrowUp', { valid: true, shortcut: 'Shift+Alt+ArrowUp' }],
    ['Control+Control+C', { valid: false, code: 'invalid_combination' }],
    ['Hyper+C', { valid: false, code: 'invalid_combination' }],
    ['Ctrl+C', { valid: false, code: 'invalid_combination' }],
    ['C', { valid: false, code: 'invalid_combination' }],
    ['Control+c', { valid: false, code: 'invalid_combination' }],
    ['Control+', { valid: false, code: 'invalid_combination' }],
    ['Control+F13', { valid: false, code: 'invalid_combination' }],
    ['', { valid: false, code: 'invalid_combination' }]
  ])('%j', (text, result) => {
    expect(validateShortcut(text, 'macos')).toEqual(result);
  });
});

describe('shortcutGlyphs', () => {
  it.each([
    ['Control+Alt+Shift+Command+C', 'macos', ['⌃', '⌥', '⇧', '⌘', 'C']],
    ['Control+Alt+Shift+Command+C', 'linux', ['Ctrl', 'Alt', 'Shift', 'Super', 'C']],
    ['Command+ArrowUp', 'linux', ['Super', '↑']],
    ['ArrowDown', 'macos', ['↓']],
    ['Shift+Enter', 'macos', ['⇧', '↩']],
    ['Backspace', 'linux', ['⌫']],
    ['Delete', 'macos', ['⌦']],
    ['Space', 'macos', ['Space']],
    ['Alt+F5', 'macos', ['⌥', 'F5']],
    ['Escape', 'macos', ['Escape']],
    ['/', 'macos', ['/']]
  ] as const)('%s on %s', (shortcut, platform, glyphs) => {
    expect(shortcutGlyphs(shortcut, platform)).toEqual(glyphs);
  });
});

describe('shortcutSpokenLabel', () => {
  it.each([
    ['en', 'Control+Command+C', 'macos', 'Control plus Command plus C'],
    ['en', 'Control+Alt+Command+C', 'linux', 'Control plus Alt plus Super plus C'],
    ['en', 'Alt+ArrowUp', 'macos', 'Option plus Up Arrow'],
    ['en', 'Shift+Space', 'macos', 'Shift plus Space'],
    ['en', '/', 'macos', '/ key'],
    ['en', 'Command+,', 'macos', 'Command plus , key'],
    ['en', 'Control+PageDown', 'macos', 'Control plus Page Down key'],
    ['en', 'Escape', 'macos', 'Escape key'],
    ['en', 'Command+F5', 'macos', 'Command plus F5'],
    ['zh-CN', 'Control+Command+C', 'macos', 'Control 加 Command 加 C'],
    ['zh-CN', 'Command+Enter', 'linux', 'Super 加 回车键'],
    ['zh-CN', 'Tab', 'macos', 'Tab 键']
  ] as const)('%s: %s on %s', (language, shortcut, platform, label) => {
    setResolvedLanguage(language);
    expect(shortcutSpokenLabel(shortcut, platform)).toBe(label);
  });
});
