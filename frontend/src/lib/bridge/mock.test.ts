import { describe, expect, it } from 'vitest';
import { MockBridge } from './mock';

describe('MockBridge', () => {
  it('settles held calls in the order the test releases them', async () => {
    const bridge = new MockBridge({ answers: { get_clip: (args) => ({ ok: `clip ${args.id}` }) }, hold: ['get_clip'] });
    const order: string[] = [];
    const first = bridge.invoke('get_clip', { id: 'a' }).then((value) => order.push(String(value)));
    const second = bridge.invoke('get_clip', { id: 'b' }).then((value) => order.push(String(value)));
    const [heldA, heldB] = bridge.held('get_clip');
    await heldB.release();
    await second;
    heldA.reject({ code: 'NOT_FOUND' });
    await expect(first).rejects.toEqual({ code: 'NOT_FOUND' });
    expect(order).toEqual(['clip b']);
    expect(bridge.held()).toEqual([]);
  });

  it('refuses a command it has no answer for, so a test never passes by accident', async () => {
    await expect(new MockBridge().invoke('get_settings')).rejects.toMatch(/no answer for command "get_settings"/);
  });

  it('logs the arguments as sent, not as later mutated', async () => {
    const bridge = new MockBridge({ answers: { update_settings: { ok: null } } });
    const settings = { theme: 'dark' };
    await bridge.invoke('update_settings', { settings });
    settings.theme = 'light';
    expect(bridge.calls[0].args).toEqual({ settings: { theme: 'dark' } });
  });
});
