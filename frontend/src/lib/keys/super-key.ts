/**
 * Whether a Super key is held down. WebKitGTK reports Super as the key "Super" (code "OSLeft" or
 * "OSRight") and sets neither `metaKey` nor a modifier state for it, also on the keys pressed while
 * it is held; so the page follows its own key-down and key-up. Other browsers report it as "Meta"
 * or "OS", which count too.
 */
const SUPER_KEYS = new Set(['Super', 'Meta', 'OS', 'Hyper']);

export function isSuperKey(key: string): boolean {
  return SUPER_KEYS.has(key);
}

export class SuperKeyTracker {
  #down = false;

  get held(): boolean {
    return this.#down;
  }

  /**
   * Follows key-down, key-up and the window's focus; returns the function that stops it. A Super
   * press can reach the page after its window lost the focus (WebKit hands keys to the page one at
   * a time, after the focus change the key that hid the panel caused), and its release then goes to
   * another window: the window taking the focus again starts with Super up, as a press before
   * that focus is unknown to the page anyway.
   */
  attach(target: Window): () => void {
    const down = (event: KeyboardEvent) => {
      if (isSuperKey(event.key)) this.#down = true;
    };
    const up = (event: KeyboardEvent) => {
      if (isSuperKey(event.key)) this.#down = false;
    };
    const reset = () => (this.#down = false);
    target.addEventListener('keydown', down, true);
    target.addEventListener('keyup', up, true);
    target.addEventListener('blur', reset);
    target.addEventListener('focus', reset);
    return () => {
      target.removeEventListener('keydown', down, true);
      target.removeEventListener('keyup', up, true);
      target.removeEventListener('blur', reset);
      target.removeEventListener('focus', reset);
    };
  }

  /** The press's fields with the held Super added, as the page's key tables read them. */
  press<T extends { key: string; code: string; ctrlKey: boolean; metaKey: boolean; shiftKey: boolean; altKey: boolean }>(
    event: T
  ): { key: string; code: string; ctrlKey: boolean; metaKey: boolean; shiftKey: boolean; altKey: boolean; superKey: boolean } {
    return {
      key: event.key,
      code: event.code,
      ctrlKey: event.ctrlKey,
      metaKey: event.metaKey,
      shiftKey: event.shiftKey,
      altKey: event.altKey,
      superKey: this.#down
    };
  }
}
