import { beforeEach, describe, expect, it } from 'vitest';
import { setResolvedLanguage } from '$lib/i18n';
import type { Settings } from '$lib/ipc';
import { STORED_SETTINGS } from '$testing/updates/update-fixture';
import { choiceOf, historyLimitChoices, retentionChoices, valueOf } from './choices';
import { categoryListKey, returnsToList } from './categories';
import { SaveQueue } from './save-queue';

/** A stored record with file previews on (no control edits it) and a key this front end does not know. */
const STORED: Settings = { ...STORED_SETTINGS, language: 'system', file_preview_enabled: true, future_key: { kept: true } };

interface Call {
  sent: Settings;
  resolve(record: Settings): void;
  reject(error: unknown): void;
}

/** A view around the queue: a working copy, a status line, and update_settings calls held until settled. */
function harness() {
  let working: Settings | null = null;
  const calls: Call[] = [];
  const events: string[] = [];
  const view = {
    status: '',
    queue: null as unknown as SaveQueue,
    get working() {
      return working;
    },
    /** A user change: edits the working copy, then the view's effect runs. */
    change(edit: (settings: Settings) => void) {
      edit(working as Settings);
      view.queue.observe();
    },
    calls,
    events
  };
  view.queue = new SaveQueue(
    {
      working: () => working,
      setWorking: (settings) => (working = settings),
      saved: (record) => events.push(`saved ${record.theme}`),
      restored: (record) => events.push(`restored ${record.theme}`),
      setStatus: (text) => (view.status = text),
      failureText: (error) => `Could not save: ${(error as { text: string }).text}`
    },
    (sent) =>
      new Promise<Settings>((resolve, reject) => {
        calls.push({ sent, resolve, reject });
      })
  );
  view.queue.loaded(STORED);
  return view;
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const INVALID = { text: 'The request is invalid.' };

describe('SaveQueue', () => {
  it('one change, one call; a change while it is held goes after the release with both; never two pending', async () => {
    const view = harness();
    view.change((s) => (s.launch_at_login = true));
    await settle();
    expect(view.calls.length).toBe(1);
    expect(view.calls[0].sent).toEqual({ ...STORED, launch_at_login: true });

    view.change((s) => (s.trim_whitespace = true));
    view.change((s) => (s.move_used_to_top = false));
    await settle();
    expect(view.calls.length).toBe(1);

    view.calls[0].resolve({ ...STORED, launch_at_login: true });
    await settle();
    expect(view.calls.length).toBe(2);
    expect(view.calls[1].sent).toEqual({ ...STORED, launch_at_login: true, trim_whitespace: true, move_used_to_top: false });
    view.calls[1].resolve(view.calls[1].sent);
    await settle();
    expect([view.calls.length, view.queue.stored]).toEqual([2, view.calls[1].sent]);
  });

  it('a failure with the working copy unchanged restores the stored copy and says why', async () => {
    const view = harness();
    view.change((s) => (s.theme = 'dark'));
    await settle();
    view.calls[0].reject(INVALID);
    await settle();
    expect([view.working, view.status, view.events]).toEqual([STORED, 'Could not save: The request is invalid.', ['restored system']]);
    expect(view.calls.length).toBe(1);
  });

  it('after a failure, a change made during the call stays and nothing is sent until the next change', async () => {
    const view = harness();
    view.change((s) => (s.theme = 'dark'));
    await settle();
    view.change((s) => (s.trim_whitespace = true));
    view.calls[0].reject(INVALID);
    await settle();
    expect(view.working).toEqual({ ...STORED, theme: 'dark', trim_whitespace: true });
    expect([view.calls.length, view.events]).toEqual([1, []]);

    view.change((s) => (s.history_limit = null));
    await settle();
    expect(view.calls.length).toBe(2);
    expect(view.calls[1].sent).toEqual({ ...STORED, theme: 'dark', trim_whitespace: true, history_limit: null });
  });

  it('a back end that always rejects gets exactly one call per change', async () => {
    const view = harness();
    for (const limit of [100, 1000, 5000, null, 100]) {
      view.change((s) => (s.history_limit = limit));
      await settle();
      view.calls[view.calls.length - 1].reject(INVALID);
      await settle();
    }
    await settle();
    expect(view.calls.length).toBe(5);
    expect(view.working).toEqual(STORED);
  });

  it('adopts a returned record with another last_update_check without a second call', async () => {
    const view = harness();
    view.change((s) => (s.check_updates = false));
    await settle();
    const returned = { ...STORED, check_updates: false, last_update_check: '2026-12-17T10:00:00Z' };
    view.calls[0].resolve(returned);
    await settle();
    view.queue.observe();
    await settle();
    expect([view.working, view.queue.stored, view.calls.length]).toEqual([returned, returned, 1]);
  });

  it('adopting the stamp of an ended check changes both copies and sends nothing; an unobserved change still goes', async () => {
    const stamp = '2026-12-17T12:00:00+00:00';
    const quiet = harness();
    quiet.queue.adopt('last_update_check', stamp);
    quiet.queue.observe();
    await settle();
    expect([quiet.working?.last_update_check, quiet.queue.stored?.last_update_check, quiet.calls.length]).toEqual([stamp, stamp, 0]);

    const pending = harness();
    pending.working!.launch_at_login = true;
    pending.queue.adopt('last_update_check', stamp);
    pending.queue.observe();
    await settle();
    expect(pending.calls.map((call) => call.sent)).toEqual([{ ...STORED, launch_at_login: true, last_update_check: stamp }]);
  });

  it('an answer after the view closed changes nothing', async () => {
    const view = harness();
    view.change((s) => (s.theme = 'light'));
    await settle();
    view.queue.close();
    view.calls[0].reject(INVALID);
    await settle();
    expect([view.working?.theme, view.status, view.events]).toEqual(['light', '', []]);
  });

  it('an exclusive call waits for the call in flight, and the next save waits for it', async () => {
    const view = harness();
    const order: string[] = [];
    view.change((s) => (s.theme = 'dark'));
    await settle();
    const exclusive = view.queue.exclusive(async () => {
      order.push(`exclusive with ${view.calls.length} call(s) sent`);
      return 'done';
    });
    await settle();
    expect(order).toEqual([]);
    view.calls[0].resolve(view.calls[0].sent);
    expect(await exclusive).toBe('done');
    expect(order).toEqual(['exclusive with 1 call(s) sent']);
  });

  it('save() reports whether the working copy is stored', async () => {
    const view = harness();
    expect(await view.queue.save()).toBe(true);
    view.working!.launch_at_login = true;
    const saving = view.queue.save();
    await settle();
    view.calls[0].reject({ text: 'A system integration operation failed.' });
    expect(await saving).toBe(false);
  });
});

describe('choices', () => {
  beforeEach(() => setResolvedLanguage('en'));

  it.each([
    ['1', 1],
    ['7', 7],
    ['30', 30],
    ['90', 90],
    ['365', 365],
    ['100', 100],
    ['500', 500],
    ['1000', 1000],
    ['5000', 5000],
    ['none', null]
  ])('select value %s is the record value %s and back', (choice, value) => {
    expect(valueOf(choice)).toBe(value);
    expect(choiceOf(value)).toBe(choice);
  });

  it('labels the retention and limit choices', () => {
    expect(retentionChoices().map((choice) => choice.label)).toEqual(['1 day', '7 days', '30 days', '90 days', '1 year', 'Forever']);
    expect(historyLimitChoices().map((choice) => choice.label)).toEqual(['100 items', '500 items', '1,000 items', '5,000 items', 'Unlimited']);
    setResolvedLanguage('zh-CN');
    expect(retentionChoices()[0].label).toBe('1 天');
  });

  it('refuses a value that is not a choice', () => {
    expect(() => valueOf('abc')).toThrow(/not a choice/);
  });
});

describe('category keys', () => {
  it.each([
    ['ArrowDown on About wraps to General', 'ArrowDown', false, 6, { kind: 'move', index: 0 }],
    ['ArrowUp on General wraps to About', 'ArrowUp', false, 0, { kind: 'move', index: 6 }],
    ['ArrowDown moves on', 'ArrowDown', false, 2, { kind: 'move', index: 3 }],
    ['Home goes to the first', 'Home', false, 4, { kind: 'move', index: 0 }],
    ['End goes to the last', 'End', false, 1, { kind: 'move', index: 6 }],
    ['ArrowRight enters the content', 'ArrowRight', false, 3, { kind: 'enter' }],
    ['Tab enters the content', 'Tab', false, 3, { kind: 'enter' }],
    ['Shift+Tab is left alone', 'Tab', true, 3, null],
    ['a letter is left alone', 'a', false, 3, null]
  ] as const)('%s', (_name, key, shiftKey, index, result) => {
    expect(categoryListKey({ key, shiftKey }, index)).toEqual(result);
  });

  it.each([
    ['from a button', 'ArrowLeft', false, 'BUTTON', false, true],
    ['from the heading', 'ArrowLeft', false, 'H1', false, true],
    ['not from an input', 'ArrowLeft', false, 'INPUT', false, false],
    ['not from a select', 'ArrowLeft', false, 'SELECT', false, false],
    ['not from a text area', 'ArrowLeft', false, 'TEXTAREA', false, false],
    ['not from inside a list box', 'ArrowLeft', false, 'DIV', true, false],
    ['not when already handled', 'ArrowLeft', true, 'BUTTON', false, false],
    ['not ArrowRight', 'ArrowRight', false, 'BUTTON', false, false]
  ] as const)('ArrowLeft returns to the list %s', (_name, key, defaultPrevented, tagName, insideListbox, returns) => {
    expect(returnsToList({ key, defaultPrevented }, { tagName, insideListbox })).toBe(returns);
  });
});
