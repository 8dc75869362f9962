/**
 * Saves one after another: each starts only once the one before it has settled, succeeded or
 * not, so the back end receives them in the order they were asked for.
 */
export class SaveChain {
  #tail: Promise<unknown> = Promise.resolve();

  /**
   * Runs `send` after every save queued before it has settled. Resolves or rejects with its own
   * outcome; a failure does not hold up the saves after it.
   */
  run<T>(send: () => Promise<T>): Promise<T> {
    const result = this.#tail.then(send);
    this.#tail = result.catch(() => undefined);
    return result;
  }

  /** Resolves once every save queued so far has settled. */
  settled(): Promise<void> {
    return this.#tail.then(() => undefined);
  }
}
