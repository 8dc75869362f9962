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

describe('MockBridge strictness (the shell contract)', () => {
  it('gives every call its own copy of the answer', async () => {
    const page = { items: [{ id: 'a' }], page: 1 };
    const bridge = new MockBridge({ answers: { query_history: { ok: page }, get_clip: { error: { code: 'NOT_FOUND' } } } });
    const first = (await bridge.invoke('query_history', {})) as typeof page;
    first.items.pop();
    expect(await bridge.invoke('query_history', {})).toEqual({ items: [{ id: 'a' }], page: 1 });
    const errors = await Promise.all([bridge.invoke('get_clip'), bridge.invoke('get_clip')].map((call) => call.catch((e: unknown) => e)));
    expect(errors[0]).toEqual({ code: 'NOT_FOUND' });
    expect(errors[0]).not.toBe(errors[1]);
  });

  // Each row: window label, shell command, whether the window is granted it.
  it.each([
    ['quick', 'plugin:event|emit', false],
    ['permission-guide', 'plugin:event|emit', true],
    ['main', 'plugin:event|emit', true],
    ['quick', 'plugin:event|listen', true],
    ['quick', 'plugin:app|version', false],
    ['permission-guide', 'plugin:process|restart', false],
    ['main', 'plugin:process|restart', true],
    ['main', 'plugin:shell|execute', false]
  ])('window %s calling %s: granted %s', async (windowLabel, command, granted) => {
    const bridge = new MockBridge({ windowLabel, answers: { [command]: { ok: 'answer' } } });
    const outcome = bridge.invoke(command, {});
    if (granted) await expect(outcome).resolves.toBe('answer');
    else await expect(outcome).rejects.toBe(`Command ${command} not allowed by ACL`);
    expect(bridge.calls.map((call) => call.command)).toEqual([command]);
  });

  it('refuses emit from the quick window, and nothing is delivered', async () => {
    const bridge = new MockBridge({ windowLabel: 'quick' });
    const seen: unknown[] = [];
    await bridge.listen('theme_preview', (event) => seen.push(event.payload));
    await expect(bridge.emit('theme_preview', { theme: 'dark' })).rejects.toBe('Command plugin:event|emit not allowed by ACL');
    await bridge.flushEvents();
    expect([seen, bridge.emitted]).toEqual([[], []]);
  });

  it('delivers events as separate tasks, in order, past a throwing handler', async () => {
    const bridge = new MockBridge();
    const seen: string[] = [];
    await bridge.listen('history_changed', () => {
      seen.push('first');
      throw new Error('handler broke');
    });
    await bridge.listen('history_changed', (event) => seen.push(`second ${JSON.stringify(event.payload)}`));
    const one = bridge.deliver('history_changed', 1);
    const two = bridge.deliver('history_changed', 2);
    // Nothing runs in the sending task itself.
    expect(seen).toEqual([]);
    expect(await one).toBe(2);
    expect(await two).toBe(2);
    expect(seen).toEqual(['first', 'second 1', 'first', 'second 2']);
    expect(bridge.handlerErrors.map((error) => (error as Error).message)).toEqual(['handler broke', 'handler broke']);
  });
});
