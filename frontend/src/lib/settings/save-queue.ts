/**
 * The settings view's saving: every change of the working copy sends the whole record with
 * update_settings, one call at a time for the whole view.
 *
 * - A change while a call runs is sent when that call ends, carrying every change made meanwhile.
 * - Only a change of the working copy starts a send: a failure never leads to another call by
 *   itself, so a back end that always rejects gets one call per change.
 * - A failure while the working copy still equals what was sent puts the stored record back; a
 *   change made during the failed call stays on screen and goes with the next change.
 * - Another call that must not overlap the view's (the shortcut recorder's) runs through
 *   `exclusive`.
 * - A field the back end writes by itself (the update check's stamp) is taken into both copies
 *   with `adopt`, and sends nothing.
 * - After close, late answers change nothing.
 */
import type { Settings } from '$lib/ipc';

export interface SaveHost {
  /** The working copy the controls edit; null until loaded. */
  working(): Settings | null;
  setWorking(settings: Settings): void;
  /** A save succeeded with this stored record (apply its theme and language). */
  saved(record: Settings): void;
  /** A save failed: the stored record was put back (preview its theme, set its language). */
  restored(record: Settings): void;
  /** The status text: cleared when a call starts, the failure's text when it fails. */
  setStatus(text: string): void;
  failureText(error: unknown): string;
}

const textOf = (settings: Settings | null): string => JSON.stringify(settings);
const copyOf = (settings: Settings): Settings => JSON.parse(JSON.stringify(settings)) as Settings;

export class SaveQueue {
  #stored: Settings | null = null;
  /** The working copy's text as last seen by `observe` or written here. */
  #seen = 'null';
  /** The running pump (sends until stored or failed): resolves true when stored. */
  #running: Promise<boolean> | null = null;
  /** The last call of anyone (the view's or an exclusive one); the next waits for it. */
  #lane: Promise<unknown> = Promise.resolve();
  #closed = false;

  constructor(
    private readonly host: SaveHost,
    private readonly updateSettings: (settings: Settings) => Promise<Settings>
  ) {}

  /** The loaded record becomes both the working and the stored copy. */
  loaded(record: Settings): void {
    this.#stored = copyOf(record);
    this.#write(record);
  }

  get stored(): Settings | null {
    return this.#stored;
  }

  /** Marks the view closed: answers that arrive later change nothing. */
  close(): void {
    this.#closed = true;
  }

  /**
   * Called whenever the working copy may have changed (the view runs it from an effect on its
   * text). A text not seen before is a change and is saved; writes of this queue are not changes.
   */
  observe(): void {
    const text = textOf(this.host.working());
    if (text === this.#seen) return;
    this.#seen = text;
    void this.save();
  }

  /** Stores the working copy; resolves true when it is stored, false when it could not be. */
  async save(): Promise<boolean> {
    for (;;) {
      if (this.host.working() === null) return false;
      if (this.#running) {
        if (!(await this.#running)) return false;
        continue;
      }
      if (this.#equal()) return true;
      this.#running = this.#pump();
      const stored = await this.#running;
      this.#running = null;
      return stored;
    }
  }

  /**
   * Takes a value the back end stored by itself into the stored and the working copy without a
   * save. A change of the working copy not yet observed is still saved.
   */
  adopt<K extends keyof Settings>(key: K, value: Settings[K]): void {
    if (this.#stored) this.#stored = { ...this.#stored, [key]: value };
    const working = this.host.working();
    if (working === null) return;
    const unobserved = textOf(working) !== this.#seen;
    this.#write({ ...working, [key]: value });
    if (unobserved) void this.save();
  }

  /** Runs call after the view's call in flight and before its next one. */
  exclusive<T>(call: () => Promise<T>): Promise<T> {
    const result = this.#lane.then(call);
    this.#lane = result.catch(() => undefined);
    return result;
  }

  #equal(): boolean {
    return textOf(this.host.working()) === textOf(this.#stored);
  }

  #write(record: Settings): void {
    const copy = copyOf(record);
    this.#seen = textOf(copy);
    this.host.setWorking(copy);
  }

  /** Sends until the working copy equals the stored one; stops at the first failure. */
  async #pump(): Promise<boolean> {
    while (!this.#closed) {
      const working = this.host.working();
      if (working === null) return false;
      if (this.#equal()) return true;
      const sent = copyOf(working);
      const sentText = textOf(sent);
      this.host.setStatus('');
      try {
        const record = await this.exclusive(() => this.updateSettings(sent));
        if (this.#closed) return false;
        if (textOf(this.host.working()) === sentText) this.#write(record);
        this.#stored = copyOf(record);
        this.host.saved(record);
      } catch (error) {
        if (this.#closed) return false;
        if (this.#stored && textOf(this.host.working()) === sentText) {
          this.#write(this.#stored);
          this.host.restored(this.#stored);
        }
        this.host.setStatus(this.host.failureText(error));
        return false;
      }
    }
    return false;
  }
}
