import { describe, expect, it } from 'vitest';
import {
  decideFileStripKey,
  decideListKey,
  decideSearchKey,
  decideWindowKey,
  overlayMode,
  type KeyPress,
  type ListKeyContext,
  type WindowKeyContext
} from './keys';

/** A key press: "Control+Shift+c" style, the last part is the key value. */
function press(chord: string, code?: string): KeyPress {
  const parts = chord === '+' ? ['+'] : chord.split('+');
  const key = parts.pop() ?? '';
  const has = (name: string) => parts.includes(name);
  return {
    key: key === 'Space' ? ' ' : key,
    code: code ?? (key === 'Space' ? 'Space' : /^[a-z]$/i.test(key) ? `Key${key.toUpperCase()}` : ''),
    ctrlKey: has('Control'),
    metaKey: has('Command'),
    shiftKey: has('Shift'),
    altKey: has('Alt')
  };
}

const list = (overrides: Partial<ListKeyContext> = {}): ListKeyContext => ({
  mode: 'browse',
  deletePending: false,
  listHasFocus: true,
  selected: true,
  detailLoaded: true,
  rowCount: 10,
  page: 2,
  totalPages: 3,
  fileCount: 0,
  fileIndex: 0,
  ...overrides
});

describe('list keys', () => {
  // [chord, context changes, expected action (null = none), consumed]
  const rows: [string, Partial<ListKeyContext>, unknown, boolean][] = [
    // Shortcuts tried first (browse mode, no delete pending).
    ['Command+,', {}, { kind: 'open-settings' }, true],
    ['Control+,', {}, { kind: 'open-settings' }, true],
    ['Command+f', {}, { kind: 'focus-search' }, true],
    ['Control+F', {}, { kind: 'focus-search' }, true],
    ['Command+Shift+C', {}, { kind: 'copy-plain' }, true],
    ['Control+Shift+c', {}, { kind: 'copy-plain' }, true],
    ['/', {}, { kind: 'focus-search' }, true],
    ['Command+k', {}, { kind: 'toggle-action-menu' }, true],
    ['Control+K', {}, { kind: 'toggle-action-menu' }, true],
    ['Shift+F10', {}, { kind: 'toggle-action-menu' }, true],
    ['Shift+F10', { listHasFocus: false }, null, false],
    ['Control+k', { selected: false, detailLoaded: false }, null, false],
    // Outside browse mode or with a delete pending the shortcuts do not apply.
    ['Command+,', { mode: 'menu' }, null, false],
    ['/', { deletePending: true }, null, false],
    ['Control+k', { mode: 'search' }, null, false],
    // The ordered table.
    ['ArrowDown', {}, { kind: 'move', delta: 1 }, true],
    ['ArrowUp', {}, { kind: 'move', delta: -1 }, true],
    ['Home', {}, { kind: 'select-row', index: 0 }, true],
    ['End', { rowCount: 4 }, { kind: 'select-row', index: 3 }, true],
    ['End', { rowCount: 0 }, null, true],
    ['PageDown', {}, { kind: 'turn-page', delta: 1 }, true],
    ['PageDown', { page: 3 }, null, false],
    ['PageUp', {}, { kind: 'turn-page', delta: -1 }, true],
    ['PageUp', { page: 1 }, null, false],
    ['ArrowLeft', {}, { kind: 'turn-page', delta: -1 }, true],
    ['Shift+ArrowLeft', { page: 1 }, null, true],
    ['ArrowRight', {}, { kind: 'turn-page', delta: 1 }, true],
    ['Alt+ArrowRight', { page: 3 }, null, true],
    ['Command+ArrowRight', {}, { kind: 'turn-page', delta: 1 }, true],
    // With several files shown, Command+Left/Right switch files instead.
    ['Command+ArrowRight', { fileCount: 3, fileIndex: 1 }, { kind: 'select-file', delta: 1 }, true],
    ['Control+ArrowLeft', { fileCount: 3, fileIndex: 0 }, null, true],
    ['ArrowLeft', { fileCount: 3, fileIndex: 1 }, { kind: 'turn-page', delta: -1 }, true],
    ['Space', {}, { kind: 'preview' }, true],
    ['Space', { detailLoaded: false }, null, false],
    ['Enter', {}, { kind: 'paste', plainText: false }, true],
    ['Shift+Enter', {}, { kind: 'paste', plainText: true }, true],
    ['Command+Backspace', {}, { kind: 'request-delete' }, true],
    ['Control+Delete', {}, { kind: 'request-delete' }, true],
    ['Backspace', {}, null, false],
    ['1', {}, { kind: 'select-row', index: 0 }, true],
    ['9', {}, { kind: 'select-row', index: 8 }, true],
    ['0', {}, { kind: 'select-row', index: 9 }, true],
    ['7', { rowCount: 4 }, null, false],
    ['0', { rowCount: 9 }, null, false],
    ['Escape', {}, { kind: 'hide-panel' }, true],
    ['x', {}, null, false]
  ];

  it.each(rows)('%s with %o', (chord, changes, action, consume) => {
    expect(decideListKey(press(chord), list(changes))).toEqual({ action, consume });
  });
});

describe('search and file-tab keys', () => {
  it.each([
    ['Escape', 'return-to-browse', true],
    ['ArrowDown', 'return-to-browse', true],
    ['ArrowUp', 'return-to-browse', true],
    [' ', null, false],
    ['a', null, false]
  ])('search field %j', (key, action, consume) => {
    expect(decideSearchKey({ key })).toEqual({ action, consume });
  });

  it.each([
    ['Escape', 'return-to-browse', true],
    ['ArrowLeft', null, false],
    ['Home', null, false]
  ])('file tab %j', (key, action, consume) => {
    expect(decideFileStripKey({ key })).toEqual({ action, consume });
  });
});

const windowContext = (overrides: Partial<WindowKeyContext> = {}): WindowKeyContext => ({
  view: 'history',
  mode: 'browse',
  actionMenuOpen: false,
  appMenuOpen: false,
  deletePending: false,
  detailLoaded: true,
  filterOpen: false,
  targetIsControl: false,
  defaultPrevented: false,
  ...overrides
});

describe('window keys', () => {
  const rows: [string, Partial<WindowKeyContext>, string | null][] = [
    // Space previews only in a quiet history view with a detail loaded.
    ['Space', {}, 'preview'],
    ['Shift+Space', {}, 'preview'],
    ['Control+Space', {}, null],
    ['Command+Space', {}, null],
    ['Alt+Space', {}, null],
    ['Space', { view: 'settings' }, null],
    ['Space', { mode: 'search' }, null],
    ['Space', { actionMenuOpen: true, mode: 'menu' }, null],
    ['Space', { appMenuOpen: true, mode: 'menu' }, null],
    ['Space', { deletePending: true, mode: 'confirmation' }, null],
    ['Space', { detailLoaded: false }, null],
    ['Space', { filterOpen: true }, null],
    ['Space', { targetIsControl: true }, null],
    ['Space', { defaultPrevented: true }, null],
    // Command or Control with W dismisses in every view.
    ['Command+w', {}, 'dismiss-panel'],
    ['Control+W', { view: 'settings' }, 'dismiss-panel'],
    ['Control+w', { view: 'onboarding' }, 'dismiss-panel'],
    ['Control+w', { deletePending: true }, 'dismiss-panel'],
    ['Control+w', { defaultPrevented: true }, null],
    // The Escape ladder of the history view.
    ['Escape', { deletePending: true, actionMenuOpen: true }, 'cancel-delete'],
    ['Escape', { actionMenuOpen: true, appMenuOpen: true }, 'close-menu'],
    ['Escape', { appMenuOpen: true }, 'close-app-menu'],
    ['Escape', { mode: 'search' }, 'return-to-browse'],
    ['Escape', { mode: 'file-tablist' }, 'return-to-browse'],
    ['Escape', {}, 'dismiss-panel'],
    ['Escape', { view: 'settings' }, null],
    ['Escape', { view: 'onboarding' }, null],
    ['Escape', { defaultPrevented: true }, null],
    ['Enter', {}, null]
  ];

  it.each(rows)('%s with %o', (chord, changes, action) => {
    expect(decideWindowKey(press(chord), windowContext(changes))).toEqual({ action, consume: action !== null });
  });
});

describe('mode from the overlays', () => {
  it.each([
    [true, true, false, 'confirmation'],
    [false, true, false, 'menu'],
    [false, false, true, 'menu'],
    [false, false, false, 'browse']
  ] as const)('delete %s, action menu %s, app menu %s', (deletePending, menu, appMenu, mode) => {
    expect(overlayMode(deletePending, menu, appMenu)).toBe(mode);
  });
});
