import { beforeEach, describe, expect, it } from 'vitest';
import { setResolvedLanguage } from '$lib/i18n';
import {
  commandKey,
  defaultShortcut,
  detectPlatform,
  pageCommandHeld,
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
    ['Control+Alt+Shift+Command+C', 'macos', 'page', ['⌃', '⌥', '⇧', '⌘', 'C']],
    ['Control+Alt+Shift+Command+C', 'linux', 'global', ['Ctrl', 'Alt', 'Shift', 'Super', 'C']],
    ['Command+ArrowUp', 'linux', 'global', ['Super', '↑']],
    // A page chord's Command is Ctrl on Linux: the cap names the key that works.
    ['Command+K', 'linux', 'page', ['Ctrl', 'K']],
    ['Command+Backspace', 'linux', 'page', ['Ctrl', '⌫']],
    ['Command+Shift+C', 'linux', 'page', ['Ctrl', 'Shift', 'C']],
    ['Control+Command+C', 'linux', 'page', ['Ctrl', 'C']],
    ['Control+Command+C', 'linux', 'global', ['Ctrl', 'Super', 'C']],
    ['Control+Command+C', 'macos', 'global', ['⌃', '⌘', 'C']],
    ['ArrowDown', 'macos', 'page', ['↓']],
    ['Shift+Enter', 'macos', 'page', ['⇧', '↩']],
    ['Backspace', 'linux', 'page', ['⌫']],
    ['Delete', 'macos', 'page', ['⌦']],
    ['Space', 'macos', 'page', ['Space']],
    ['Alt+F5', 'macos', 'page', ['⌥', 'F5']],
    ['Escape', 'macos', 'page', ['Escape']],
    ['/', 'macos', 'page', ['/']]
  ] as const)('%s on %s (%s)', (shortcut, platform, scope, glyphs) => {
    expect(shortcutGlyphs(shortcut, platform, scope)).toEqual(glyphs);
  });
});

describe('commandKey and pageCommandHeld', () => {
  it.each([
    ['macos', 'page', 'Command'],
    ['macos', 'global', 'Command'],
    ['linux', 'page', 'Control'],
    ['linux', 'global', 'Super']
  ] as const)('on %s a %s chord\'s Command is %s', (platform, scope, key) => {
    expect(commandKey(platform, scope)).toBe(key);
  });

  it.each([
    ['Ctrl', { ctrlKey: true, metaKey: false }, true],
    ['Meta', { ctrlKey: false, metaKey: true }, true],
    ['Super that no flag reports', { ctrlKey: false, metaKey: false, superKey: true }, true],
    ['nothing', { ctrlKey: false, metaKey: false }, false]
  ] as const)('on Linux a page chord takes %s', (_name, flags, held) => {
    expect(pageCommandHeld(flags, 'linux')).toBe(held);
  });
});

describe('shortcutSpokenLabel', () => {
  it.each([
    ['en', 'Control+Command+C', 'macos', 'page', 'Control plus Command plus C'],
    ['en', 'Control+Alt+Command+C', 'linux', 'global', 'Control plus Alt plus Super plus C'],
    ['en', 'Command+K', 'linux', 'page', 'Control plus K'],
    ['en', 'Alt+ArrowUp', 'macos', 'page', 'Option plus Up Arrow'],
    ['en', 'Shift+Space', 'macos', 'page', 'Shift plus Space'],
    ['en', '/', 'macos', 'page', '/ key'],
    ['en', 'Command+,', 'macos', 'page', 'Command plus , key'],
    ['en', 'Control+PageDown', 'macos', 'page', 'Control plus Page Down key'],
    ['en', 'Escape', 'macos', 'page', 'Escape key'],
    ['en', 'Command+F5', 'macos', 'page', 'Command plus F5'],
    ['zh-CN', 'Control+Command+C', 'macos', 'page', 'Control 加 Command 加 C'],
    ['zh-CN', 'Command+Enter', 'linux', 'global', 'Super 加 回车键'],
    ['zh-CN', 'Tab', 'macos', 'page', 'Tab 键']
  ] as const)('%s: %s on %s (%s)', (language, shortcut, platform, scope, label) => {
    setResolvedLanguage(language);
    expect(shortcutSpokenLabel(shortcut, platform, scope)).toBe(label);
  });
});
