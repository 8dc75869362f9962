import { describe, expect, it } from 'vitest';
import { decideListKey, type ListKeyContext } from '$lib/main/keys';
import { SuperKeyTracker } from './super-key';

const LIST: ListKeyContext = {
  mode: 'browse',
  deletePending: false,
  listHasFocus: true,
  selected: true,
  detailLoaded: true,
  rowCount: 3,
  page: 1,
  totalPages: 1,
  fileCount: 0,
  fileIndex: 0
};

function keyEvent(type: string, key: string, code: string) {
  const event = new Event(type) as Event & Record<string, unknown>;
  Object.assign(event, { key, code, ctrlKey: false, metaKey: false, shiftKey: false, altKey: false });
  return event;
}

describe('SuperKeyTracker', () => {
  it('Super held (no flag reported, as WebKitGTK sends it) makes K the Actions chord until Super is released', () => {
    const target = new EventTarget() as unknown as Window;
    const tracker = new SuperKeyTracker();
    const detach = tracker.attach(target);
    const k = { key: 'k', code: 'KeyK', ctrlKey: false, metaKey: false, shiftKey: false, altKey: false };

    expect(decideListKey(tracker.press(k), LIST).action).toBeNull();
    target.dispatchEvent(keyEvent('keydown', 'Super', 'OSLeft'));
    expect(decideListKey(tracker.press(k), LIST)).toEqual({ action: { kind: 'toggle-action-menu' }, consume: true });
    target.dispatchEvent(keyEvent('keyup', 'Super', 'OSLeft'));
    expect(tracker.held).toBe(false);

    target.dispatchEvent(keyEvent('keydown', 'Super', 'OSLeft'));
    target.dispatchEvent(new Event('blur'));
    expect(tracker.held).toBe(false);

    // The global chord hid the panel: its Super press reached the page after the blur, its release
    // went to another window. The next show's focus starts with Super up: a plain K is no chord.
    target.dispatchEvent(new Event('blur'));
    target.dispatchEvent(keyEvent('keydown', 'Super', 'OSLeft'));
    target.dispatchEvent(new Event('focus'));
    expect(decideListKey(tracker.press(k), LIST).action).toBeNull();
    detach();
  });
});
