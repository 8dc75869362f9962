import type { Clock } from './clock';

interface Timer {
  id: number;
  at: number;
  callback: () => void;
}

/**
 * A clock for tests: time moves only through `advance`, which runs every timer due on the way
 * in time order (frames count as timers due at once). Between timers it lets pending promise
 * callbacks run, so work that a timer starts settles before the next timer fires.
 */
export class ManualClock implements Clock {
  #time = 0;
  #nextId = 1;
  #timers: Timer[] = [];

  now(): number {
    return this.#time;
  }

  setTimeout(callback: () => void, ms: number): unknown {
    const timer = { id: this.#nextId++, at: this.#time + Math.max(0, ms), callback };
    this.#timers.push(timer);
    return timer.id;
  }

  clearTimeout(handle: unknown): void {
    this.#timers = this.#timers.filter((timer) => timer.id !== handle);
  }

  requestFrame(callback: () => void): unknown {
    return this.setTimeout(callback, 0);
  }

  cancelFrame(handle: unknown): void {
    this.clearTimeout(handle);
  }

  /** Number of timers still waiting. */
  get pendingTimers(): number {
    return this.#timers.length;
  }

  /** Moves time forward by ms, firing due timers in order, then settles promise callbacks. */
  async advance(ms: number): Promise<void> {
    const end = this.#time + ms;
    for (;;) {
      await settle();
      const due = this.#timers.filter((timer) => timer.at <= end).sort((a, b) => a.at - b.at || a.id - b.id)[0];
      if (!due) break;
      this.#timers = this.#timers.filter((timer) => timer !== due);
      this.#time = due.at;
      due.callback();
    }
    this.#time = end;
    await settle();
  }

  /** Moves time to the absolute moment ms. */
  advanceTo(ms: number): Promise<void> {
    return this.advance(ms - this.#time);
  }
}

/**
 * An ordering barrier, not a wait: a zero-delay task of the real event loop runs only after
 * every promise callback queued before it (and those they queue) has run.
 */
export function settle(): Promise<void> {
  return new Promise((resolve) => globalThis.setTimeout(resolve, 0));
}
