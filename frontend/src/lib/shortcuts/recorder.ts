/**
 * The shortcut recorder's key handling as a reducer: a key event and the held state in, the new
 * state and what to do with the event out. A chord is recorded the moment its main key goes down;
 * the last valid chord stays until another replaces it or an invalid press clears it.
 *
 * A held Super key counts as Command whatever the event's flags say: WebKitGTK reports Super as
 * the key "Super" and sets no `metaKey`, also on the keys pressed while it is held. It is held from
 * its key-down until its own key-up (or the window losing focus).
 */
import { MODIFIERS, parseKeyEvent, type KeyEventLike } from '$lib/keys/chords';
import { isSuperKey } from '$lib/keys/super-key';

export interface RecorderState {
  /** The recorded chord; empty when none. */
  recorded: string;
  /** The modifiers held right now, joined with "+"; empty when none. */
  held: string;
  /** The catalogue key of the error line; empty when none. */
  error: string;
  /** A Super (Meta, OS) key is down. */
  superDown: boolean;
}

export const IDLE: RecorderState = { recorded: '', held: '', error: '', superDown: false };

export interface RecorderEvent extends KeyEventLike {
  type: 'keydown' | 'keyup';
  repeat?: boolean;
  isComposing?: boolean;
}

export interface RecorderStep {
  state: RecorderState;
  /** Prevent the event's default and stop it reaching anything else. */
  handled: boolean;
  /** Escape: cancel the recording. */
  cancel: boolean;
}

const MODIFIER_KEYS = new Set(['Control', 'Alt', 'Shift', 'Meta', 'OS', 'Super', 'Hyper']);

function step(state: RecorderState, handled: boolean, cancel = false): RecorderStep {
  return { state, handled, cancel };
}

export function recorderKey(state: RecorderState, event: RecorderEvent): RecorderStep {
  if (event.type === 'keyup') {
    // A release clears the held modifiers; only Super's own release lets go of it.
    return step({ ...state, held: '', superDown: isSuperKey(event.key) ? false : state.superDown }, false);
  }
  if (event.key === 'Escape') return step(state, true, true);
  if (event.key === 'Tab') return step(state, false);
  if (event.repeat || event.isComposing) return step(state, true);

  const superDown = state.superDown || isSuperKey(event.key);
  const command = event.metaKey || superDown;
  const flags = { Control: event.ctrlKey, Alt: event.altKey, Shift: event.shiftKey, Command: command };
  const held = MODIFIERS.filter((modifier) => flags[modifier]).join('+');
  if (MODIFIER_KEYS.has(event.key)) return step({ ...state, held, error: '', superDown }, true);

  // Field by field: a DOM event's fields are getters, which a spread would not copy.
  const parsed = parseKeyEvent({
    key: event.key,
    code: event.code,
    ctrlKey: event.ctrlKey,
    altKey: event.altKey,
    shiftKey: event.shiftKey,
    metaKey: command
  });
  if (parsed.valid) return step({ recorded: parsed.shortcut, held: '', error: '', superDown }, true);
  const error = parsed.code === 'invalid_input' ? 'shortcut.invalidInput' : 'shortcut.invalidCombination';
  return step({ recorded: '', held: '', error, superDown }, true);
}

/** The window or the hidden input lost the focus: nothing is held any more. */
export function recorderBlur(state: RecorderState): RecorderState {
  return { ...state, held: '', superDown: false };
}
