/**
 * A map bounded to `limit` keys that forgets the key inserted earliest when a new key arrives.
 * Setting a key already present replaces its value in place: first in, first out, not least
 * recently used.
 */
export class FifoCache<K, V> {
  readonly #entries = new Map<K, V>();

  constructor(readonly limit: number) {}

  has(key: K): boolean {
    return this.#entries.has(key);
  }

  get(key: K): V | undefined {
    return this.#entries.get(key);
  }

  set(key: K, value: V): void {
    if (!this.#entries.has(key) && this.#entries.size >= this.limit) {
      // Map iterates in insertion order, and re-setting a key keeps its place.
      const oldest = this.#entries.keys().next();
      if (!oldest.done) this.#entries.delete(oldest.value);
    }
    this.#entries.set(key, value);
  }

  delete(key: K): void {
    this.#entries.delete(key);
  }

  /** Removes every key for which test holds. */
  deleteWhere(test: (key: K) => boolean): void {
    for (const key of [...this.#entries.keys()]) if (test(key)) this.#entries.delete(key);
  }

  clear(): void {
    this.#entries.clear();
  }

  get size(): number {
    return this.#entries.size;
  }
}
