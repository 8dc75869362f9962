/**
 * Time as the front end's stores see it. Every module with timings (debouncers, the asset
 * settle, the page scrubber) takes a Clock, so tests move time by hand instead of waiting.
 */
export interface Clock {
  /** Milliseconds on a monotonic scale; only differences are meaningful. */
  now(): number;
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
  /** Runs callback before the next repaint (at once on the next turn where there is none). */
  requestFrame(callback: () => void): unknown;
  cancelFrame(handle: unknown): void;
}

/** The page's own clock; looks the timer functions up at each call. */
export const systemClock: Clock = {
  now: () => (typeof performance !== 'undefined' ? performance.now() : Date.now()),
  setTimeout: (callback, ms) => globalThis.setTimeout(callback, ms),
  clearTimeout: (handle) => globalThis.clearTimeout(handle as ReturnType<typeof setTimeout>),
  requestFrame: (callback) =>
    typeof globalThis.requestAnimationFrame === 'function'
      ? { frame: globalThis.requestAnimationFrame(() => callback()) }
      : { timer: globalThis.setTimeout(callback, 0) },
  cancelFrame: (handle) => {
    const entry = handle as { frame?: number; timer?: ReturnType<typeof setTimeout> } | null;
    if (entry?.frame !== undefined) globalThis.cancelAnimationFrame(entry.frame);
    if (entry?.timer !== undefined) globalThis.clearTimeout(entry.timer);
  }
};
