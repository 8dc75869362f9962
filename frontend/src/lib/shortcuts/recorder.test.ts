import { describe, expect, it } from 'vitest';
import { IDLE, recorderBlur, recorderKey, type RecorderEvent, type RecorderState } from './recorder';

const NO_FLAGS = { ctrlKey: false, altKey: false, shiftKey: false, metaKey: false };

function down(key: string, code: string, flags: Partial<RecorderEvent> = {}): RecorderEvent {
  return { type: 'keydown', key, code, ...NO_FLAGS, ...flags };
}

function up(key: string, code: string, flags: Partial<RecorderEvent> = {}): RecorderEvent {
  return { type: 'keyup', key, code, ...NO_FLAGS, ...flags };
}

/** Runs events from a state; the state after them and whether each was handled. */
function run(events: RecorderEvent[], from: RecorderState = IDLE) {
  let state = from;
  const handled: boolean[] = [];
  for (const event of events) {
    const result = recorderKey(state, event);
    state = result.state;
    handled.push(result.handled);
  }
  return { state, handled };
}

const CONTROL = down('Control', 'ControlLeft', { ctrlKey: true });
const SUPER = down('Super', 'OSLeft', { ctrlKey: true });

describe('recorder keys', () => {
  it.each([
    ['Control, then Super (no metaKey) holds Control+Command', [CONTROL, SUPER], { recorded: '', held: 'Control+Command', error: '' }],
    [
      'KeyC with ctrlKey and Super held records Control+Command+C',
      [CONTROL, SUPER, down('c', 'KeyC', { ctrlKey: true })],
      { recorded: 'Control+Command+C', held: '', error: '' }
    ],
    ['a bare KeyA is no shortcut', [down('a', 'KeyA')], { recorded: '', held: '', error: 'shortcut.invalidCombination' }],
    ['Meta with Comma is no main key', [down(',', 'Comma', { metaKey: true })], { recorded: '', held: '', error: 'shortcut.invalidInput' }],
    ['Alt+KeyC producing "ç" records Alt+C', [down('ç', 'KeyC', { altKey: true })], { recorded: 'Alt+C', held: '', error: '' }],
    ['"OS" is a modifier', [down('OS', 'OSLeft')], { recorded: '', held: 'Command', error: '' }],
    [
      'Super keyup lets go of Super',
      [SUPER, up('Super', 'OSLeft', { ctrlKey: true }), down('c', 'KeyC', { ctrlKey: true })],
      { recorded: 'Control+C', held: '', error: '' }
    ],
    [
      'a later invalid press clears the chord',
      [down('F5', 'F5', { shiftKey: true }), down('b', 'KeyB')],
      { recorded: '', held: '', error: 'shortcut.invalidCombination' }
    ],
    [
      'another key released keeps Super held',
      [SUPER, down('c', 'KeyC', { ctrlKey: true }), up('c', 'KeyC', { ctrlKey: true }), down('j', 'KeyJ', { ctrlKey: true })],
      { recorded: 'Control+Command+J', held: '', error: '' }
    ]
  ])('%s', (_name, events, expected) => {
    const { state } = run(events as RecorderEvent[]);
    expect({ recorded: state.recorded, held: state.held, error: state.error }).toEqual(expected);
  });

  it('a repeat or a composing key changes nothing, but is kept from the page', () => {
    const from: RecorderState = { recorded: 'Shift+F5', held: 'Control', error: '', superDown: false };
    for (const event of [down('a', 'KeyA', { repeat: true }), down('a', 'KeyA', { isComposing: true })]) {
      expect(recorderKey(from, event)).toEqual({ state: from, handled: true, cancel: false });
    }
  });

  it('Tab is left to the page: not handled, default not prevented', () => {
    expect(recorderKey(IDLE, down('Tab', 'Tab'))).toEqual({ state: IDLE, handled: false, cancel: false });
  });

  it('Escape cancels', () => {
    expect(recorderKey(IDLE, down('Escape', 'Escape'))).toEqual({ state: IDLE, handled: true, cancel: true });
  });

  it('a valid chord is kept until replaced; a key release and a blur clear the held modifiers and Super', () => {
    const recorded = run([CONTROL, SUPER, down('c', 'KeyC', { ctrlKey: true }), CONTROL]).state;
    expect([recorded.recorded, recorded.held]).toEqual(['Control+Command+C', 'Control+Command']);
    expect(recorderKey(recorded, up('Control', 'ControlLeft')).state.held).toBe('');
    expect(recorderBlur(recorded)).toEqual({ recorded: 'Control+Command+C', held: '', error: '', superDown: false });
  });
});

describe('shortcut reference', () => {
  it('has 4 groups and 21 rows, "…" as one character', async () => {
    const { SHORTCUT_REFERENCE } = await import('./reference');
    expect(SHORTCUT_REFERENCE.map((group) => group.rows.length)).toEqual([6, 10, 2, 4]);
    expect(SHORTCUT_REFERENCE.flatMap((group) => group.rows).find((row) => row.name === 'shortcut.visible')?.alternatives).toEqual(['1', '…', '0']);
  });
});
