import { BRIDGE_GLOBAL, type JorvabelBridge } from './types';

export * from './types';

/**
 * The bridge the shell installed, or null when the page runs outside the shell (a plain browser
 * during development). Read at every call so a test may install a bridge after import.
 */
export function currentBridge(): JorvabelBridge | null {
  if (typeof globalThis === 'undefined') return null;
  const candidate = (globalThis as Record<string, unknown>)[BRIDGE_GLOBAL];
  if (candidate && typeof candidate === 'object' && typeof (candidate as JorvabelBridge).invoke === 'function') {
    return candidate as JorvabelBridge;
  }
  return null;
}
