import { systemClock, type Clock } from './clock';

/**
 * One restartable timer: each `schedule` replaces the waiting action and starts the delay
 * again, so only the last of a burst of calls runs, `delayMs` after that call.
 */
export class Debouncer {
  #handle: unknown = null;

  constructor(
    readonly delayMs: number,
    private readonly clock: Clock = systemClock
  ) {}

  schedule(action: () => void): void {
    this.cancel();
    this.#handle = this.clock.setTimeout(() => {
      this.#handle = null;
      action();
    }, this.delayMs);
  }

  /** Drops the waiting action, if any. */
  cancel(): void {
    if (this.#handle !== null) this.clock.clearTimeout(this.#handle);
    this.#handle = null;
  }

  get pending(): boolean {
    return this.#handle !== null;
  }
}
