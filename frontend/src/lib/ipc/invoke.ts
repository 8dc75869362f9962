import { currentBridge } from '$lib/bridge';

/** The bare-text error of a call made while no shell bridge exists (a plain browser). */
export const OUTSIDE_SHELL_ERROR = 'Jorvabel shell bridge is not available';

/**
 * Calls a command through the shell bridge. Resolves with its JSON answer; rejects with its error
 * value unchanged ({"code"} object or bare text), or with OUTSIDE_SHELL_ERROR outside the shell.
 * Calls are independent: nothing is serialised or cached here.
 */
export function invokeCommand<T>(command: string, args: Record<string, unknown> = {}): Promise<T> {
  const bridge = currentBridge();
  if (!bridge) return Promise.reject(OUTSIDE_SHELL_ERROR);
  try {
    return bridge.invoke(command, args) as Promise<T>;
  } catch (error) {
    // A bridge that throws instead of rejecting must still give the caller a rejected promise.
    return Promise.reject(error);
  }
}

/** True when the page runs inside the application shell. */
export function isInsideShell(): boolean {
  return currentBridge() !== null;
}

/** The label of this page's window, or null outside the shell. Makes no call. */
export function currentWindowLabel(): string | null {
  return currentBridge()?.windowLabel ?? null;
}

/**
 * The release-notes feed's origin that a test build of the shell hands the page, or null (the
 * product website's feed is used then). Makes no call.
 */
export function testFeedOrigin(): string | null {
  const origin = (currentBridge() as { feedOrigin?: unknown } | null)?.feedOrigin;
  return typeof origin === 'string' && origin !== '' ? origin : null;
}
