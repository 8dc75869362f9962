/** Event names and the listen/emit functions over the shell bridge. */
import { currentBridge, type BridgeEvent } from '$lib/bridge';
import { OUTSIDE_SHELL_ERROR } from './invoke';

export const SETTINGS_CHANGED = 'settings_changed';
export const THEME_PREVIEW = 'theme_preview';
export const HISTORY_CHANGED = 'history_changed';
export const MAIN_PANEL_SHOWN = 'main_panel_shown';
export const QUICK_PANEL_SHOWN = 'quick_panel_shown';
export const PERMISSION_RESTART_REQUESTED = 'permission_restart_requested';
export const UPDATE_DOWNLOAD = 'jorvabel://update-download';

/** Removes a registration; safe to call more than once. */
export type Unlisten = () => Promise<void>;

/**
 * Registers a handler for an event sent to any target. Resolves with the function that removes
 * it; rejects when the shell refuses the registration (or outside the shell).
 */
export async function listen<T = unknown>(name: string, handler: (event: BridgeEvent<T>) => void): Promise<Unlisten> {
  const bridge = currentBridge();
  if (!bridge) throw OUTSIDE_SHELL_ERROR;
  const id = await bridge.listen(name, handler as (event: BridgeEvent) => void);
  let removed = false;
  return async () => {
    if (removed) return;
    removed = true;
    await bridge.unlisten(name, id);
  };
}

/** Sends an event to every window, this one included. */
export async function emit(name: string, payload: unknown = null): Promise<void> {
  const bridge = currentBridge();
  if (!bridge) throw OUTSIDE_SHELL_ERROR;
  await bridge.emit(name, payload);
}

/**
 * Names the work a panel-shown event started (its reload): the desktop shows the panel once the
 * page has drawn after it, for a short while at most, so the panel appears with its data.
 */
export function settleShow(work: Promise<unknown>): void {
  (window as { __JORVABEL_SHOW_SETTLING__?: Promise<unknown> }).__JORVABEL_SHOW_SETTLING__ = work.catch(() => undefined);
}
