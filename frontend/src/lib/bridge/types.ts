/**
 * The contract between a page and the application shell that hosts it.
 *
 * The shell installs one object implementing `JorvabelBridge` as `window.__JORVABEL_BRIDGE__`
 * before any script of the page runs. docs/bridge.md describes the wire behaviour in full; this
 * file is its typed form. Only the IPC client (`$lib/ipc`) talks to the bridge.
 */

/** One delivered event: its name, the listener registration it was delivered to, and its payload. */
export interface BridgeEvent<T = unknown> {
  event: string;
  id: number;
  payload: T;
}

export type BridgeEventHandler = (event: BridgeEvent) => void;

export interface JorvabelBridge {
  /** Label of the window the page runs in ("main", "quick", "permission-guide"). */
  readonly windowLabel: string;

  /**
   * Origin of the release-notes feed in a test build of the shell (JORVABEL_TEST_FEED_ORIGIN),
   * also admitted by the page's connect-src; null (or absent) in a release build.
   */
  readonly feedOrigin?: string | null;

  /**
   * Runs a named command (a program command or a "plugin:<plugin>|<command>" key) with one JSON
   * object of arguments. Resolves with the decoded JSON answer (null for no result); rejects with
   * the command's error value exactly as sent: an object {"code"} or a bare text.
   */
  invoke(command: string, args?: Record<string, unknown>): Promise<unknown>;

  /**
   * Registers a handler for an event sent to any target ("plugin:event|listen" under the window's
   * grants). Resolves with the registration id that `unlisten` takes.
   */
  listen(event: string, handler: BridgeEventHandler): Promise<number>;

  /** Removes a registration ("plugin:event|unlisten"); removing an unknown id succeeds. */
  unlisten(event: string, id: number): Promise<void>;

  /** Sends an event to every window, this one included ("plugin:event|emit"). */
  emit(event: string, payload?: unknown): Promise<void>;
}

/** Global name under which the shell installs the bridge. */
export const BRIDGE_GLOBAL = '__JORVABEL_BRIDGE__';

/**
 * Attribute that marks a strip of the page as a window drag handle; the shell starts a window
 * drag ("plugin:window|start_dragging") on a primary-button press inside such an element.
 */
export const DRAG_REGION_ATTRIBUTE = 'data-jorvabel-drag-region';

declare global {
  interface Window {
    __JORVABEL_BRIDGE__?: JorvabelBridge;
  }
}
