/**
 * The main panel's keyboard map as decision tables: a key press and the page's situation in,
 * the action to run and whether the key is consumed out. Pure; the page runs the actions.
 *
 * Keys reach the page at four places: the list element, the search fields, the file tabs and the
 * window. The window sees a key last and only acts on one nobody consumed (defaultPrevented).
 */

import { pageCommandHeld } from '$lib/keys/chords';

export type View = 'loading' | 'onboarding' | 'history' | 'settings';
export type Mode = 'browse' | 'search' | 'menu' | 'confirmation' | 'file-tablist';

/** The fields of a key-down event the tables read. */
export interface KeyPress {
  key: string;
  code: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
  /** A Super key held that the event's flags do not report (WebKitGTK). */
  superKey?: boolean;
}

export type ListAction =
  | { kind: 'open-settings' }
  | { kind: 'focus-search' }
  | { kind: 'copy-plain' }
  | { kind: 'toggle-action-menu' }
  | { kind: 'move'; delta: 1 | -1 }
  | { kind: 'select-row'; index: number }
  | { kind: 'turn-page'; delta: 1 | -1 }
  | { kind: 'select-file'; delta: 1 | -1 }
  | { kind: 'preview' }
  | { kind: 'paste'; plainText: boolean }
  | { kind: 'request-delete' }
  | { kind: 'hide-panel' };

/** What to do with a key: an action or none, and whether to prevent its default. */
export interface KeyDecision<A> {
  action: A | null;
  consume: boolean;
}

/** The page's situation as the list keys see it. */
export interface ListKeyContext {
  mode: Mode;
  deletePending: boolean;
  /** The list element itself has the focus (not a button inside it). */
  listHasFocus: boolean;
  /** A clip is selected (the Actions menu can open). */
  selected: boolean;
  /** The selected clip's detail is loaded. */
  detailLoaded: boolean;
  rowCount: number;
  page: number;
  totalPages: number;
  /** Files of the selected file clip (0 for other clips) and the one shown. */
  fileCount: number;
  fileIndex: number;
}

const NONE: KeyDecision<never> = { action: null, consume: false };
/** Consumed with nothing to do (an arrow at the last page, End on an empty page). */
const SWALLOWED: KeyDecision<never> = { action: null, consume: true };

function consumed<A>(action: A): KeyDecision<A> {
  return { action, consume: true };
}

/** A page chord's Command: Ctrl, or Command/Super, which the page treats alike. */
function commandLike(press: KeyPress): boolean {
  return pageCommandHeld(press);
}

function letter(press: KeyPress, upper: string): boolean {
  return press.key.toUpperCase() === upper || press.code === `Key${upper}`;
}

export function isSpace(press: Pick<KeyPress, 'key' | 'code'>): boolean {
  return press.key === ' ' || press.code === 'Space';
}

/** The shortcuts tried first, only in browse mode with no delete pending. */
function listShortcut(press: KeyPress, context: ListKeyContext): KeyDecision<ListAction> | null {
  if (context.deletePending || context.mode !== 'browse') return null;
  const command = commandLike(press);
  if (command && press.key === ',') return consumed({ kind: 'open-settings' });
  if (command && press.shiftKey && letter(press, 'C')) return consumed({ kind: 'copy-plain' });
  if (command && letter(press, 'F')) return consumed({ kind: 'focus-search' });
  if (press.key === '/') return consumed({ kind: 'focus-search' });
  const menuChord =
    (command && letter(press, 'K')) ||
    (press.key === 'F10' && press.shiftKey && !command && context.listHasFocus);
  // The Actions menu offers operations on the selected clip; without one its trigger is
  // disabled, so the chord does nothing either.
  if (menuChord) return context.selected ? consumed({ kind: 'toggle-action-menu' }) : NONE;
  return null;
}

/** The digit keys select rows 1 to 9 and "0" row 10; the index is from 0. */
function digitRow(key: string): number | null {
  if (key.length !== 1 || key < '0' || key > '9') return null;
  return key === '0' ? 9 : Number(key) - 1;
}

/** Decision for a key-down on the list element (Part of the page's keyboard map). */
export function decideListKey(press: KeyPress, context: ListKeyContext): KeyDecision<ListAction> {
  const shortcut = listShortcut(press, context);
  if (shortcut) return shortcut;

  const command = commandLike(press);
  const canTurnBack = context.page > 1;
  const canTurnOn = context.page < context.totalPages;
  switch (press.key) {
    case 'ArrowDown':
      return consumed({ kind: 'move', delta: 1 });
    case 'ArrowUp':
      return consumed({ kind: 'move', delta: -1 });
    case 'Home':
      return context.rowCount > 0 ? consumed({ kind: 'select-row', index: 0 }) : SWALLOWED;
    case 'End':
      return context.rowCount > 0 ? consumed({ kind: 'select-row', index: context.rowCount - 1 }) : SWALLOWED;
    case 'PageDown':
      return canTurnOn ? consumed({ kind: 'turn-page', delta: 1 }) : NONE;
    case 'PageUp':
      return canTurnBack ? consumed({ kind: 'turn-page', delta: -1 }) : NONE;
    case 'ArrowLeft':
    case 'ArrowRight': {
      const delta = press.key === 'ArrowLeft' ? -1 : 1;
      // The previous- and next-file buttons name Command+Left/Right as their list shortcut:
      // with several files shown those chords switch files; otherwise the arrows turn pages.
      if (command && context.fileCount > 1) {
        const target = context.fileIndex + delta;
        return target >= 0 && target < context.fileCount ? consumed({ kind: 'select-file', delta }) : SWALLOWED;
      }
      const allowed = delta === -1 ? canTurnBack : canTurnOn;
      return allowed ? consumed({ kind: 'turn-page', delta }) : SWALLOWED;
    }
    case 'Enter':
      return consumed({ kind: 'paste', plainText: press.shiftKey });
    case 'Escape':
      return consumed({ kind: 'hide-panel' });
    case 'Backspace':
    case 'Delete':
      return command ? consumed({ kind: 'request-delete' }) : NONE;
  }
  if (isSpace(press)) return context.detailLoaded ? consumed({ kind: 'preview' }) : NONE;
  const row = digitRow(press.key);
  if (row !== null && row < context.rowCount) return consumed({ kind: 'select-row', index: row });
  return NONE;
}

/** Search-field keys: Escape and the vertical arrows go back to the list; the rest is text. */
export function decideSearchKey(press: Pick<KeyPress, 'key'>): KeyDecision<'return-to-browse'> {
  return press.key === 'Escape' || press.key === 'ArrowDown' || press.key === 'ArrowUp'
    ? consumed('return-to-browse')
    : NONE;
}

/** File-tab keys: Escape goes back to the list; arrows, Home and End belong to the tab strip. */
export function decideFileStripKey(press: Pick<KeyPress, 'key'>): KeyDecision<'return-to-browse'> {
  return press.key === 'Escape' ? consumed('return-to-browse') : NONE;
}

export type WindowAction =
  | 'preview'
  | 'dismiss-panel'
  | 'cancel-delete'
  | 'close-menu'
  | 'close-app-menu'
  | 'return-to-browse';

/** The page's situation as the window keys see it. */
export interface WindowKeyContext {
  view: View;
  mode: Mode;
  actionMenuOpen: boolean;
  appMenuOpen: boolean;
  deletePending: boolean;
  detailLoaded: boolean;
  /** The filter popover is open: its focused button takes Space. */
  filterOpen: boolean;
  /** The key's target is a button or tab, which Space presses. */
  targetIsControl: boolean;
  /** Someone before the window consumed the key. */
  defaultPrevented: boolean;
}

/** Decision for a key that reached the window. */
export function decideWindowKey(press: KeyPress, context: WindowKeyContext): KeyDecision<WindowAction> {
  if (context.defaultPrevented) return NONE;
  const command = commandLike(press);
  if (isSpace(press)) {
    const free =
      !command &&
      !press.altKey &&
      context.view === 'history' &&
      context.mode === 'browse' &&
      !context.actionMenuOpen &&
      !context.appMenuOpen &&
      !context.deletePending &&
      !context.filterOpen &&
      !context.targetIsControl &&
      context.detailLoaded;
    return free ? consumed('preview') : NONE;
  }
  if (command && letter(press, 'W')) return consumed('dismiss-panel');
  if (press.key !== 'Escape' || context.view !== 'history') return NONE;
  if (context.deletePending) return consumed('cancel-delete');
  if (context.actionMenuOpen) return consumed('close-menu');
  if (context.appMenuOpen) return consumed('close-app-menu');
  if (context.mode === 'search' || context.mode === 'file-tablist') return consumed('return-to-browse');
  return consumed('dismiss-panel');
}

/** The mode the overlays impose: confirmation, then menu, else browse. */
export function overlayMode(deletePending: boolean, actionMenuOpen: boolean, appMenuOpen: boolean): Mode {
  if (deletePending) return 'confirmation';
  if (actionMenuOpen || appMenuOpen) return 'menu';
  return 'browse';
}
