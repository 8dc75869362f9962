import { describe, expect, it } from 'vitest';
import { en } from '$lib/i18n';
import type { OnboardingState } from '$lib/ipc';
import { finishedRecord, progressRecord } from './progress';
import { rowTextKey, sandboxRows } from './sandbox';
import { sandboxKey } from './sandbox-keys';
import { SaveChain } from './save-chain';
import { guideWindowKey } from './window-keys';

describe('sandbox rows', () => {
  it.each([
    [1, ['image', 'text', 'link'], ['Jorvabel cow and horse logo', 'Jorvabel', en['onboarding.example.link']]],
    [2, ['text', 'link', 'image'], ['A text copied a little earlier', en['onboarding.example.link'], 'Jorvabel cow and horse logo']],
    [3, ['link', 'image', 'text'], [en['onboarding.example.link'], 'Jorvabel cow and horse logo', 'A text copied long ago']]
  ] as const)('page %i rotates the examples and names its rows', (page, kinds, texts) => {
    const rows = sandboxRows(page);
    expect(rows).toEqual(kinds);
    expect(rows.map((kind) => en[rowTextKey(kind, page)])).toEqual(texts);
  });
});

describe('progress records', () => {
  const overview: OnboardingState = { completed_revision: null, current_step: 'overview', visited_steps: ['overview'], selected_example: 'image' };

  it('Next from overview gives the practice record, key for key', () => {
    expect(JSON.stringify(progressRecord(overview, 'practice', 'image'))).toBe(
      '{"completed_revision":null,"current_step":"practice","visited_steps":["overview","practice"],"selected_example":"image"}'
    );
  });

  it('keeps a visited step once and leaves the held record alone', () => {
    const record = progressRecord(overview, 'overview', 'link');
    expect(record.visited_steps).toEqual(['overview']);
    expect(record.selected_example).toBe('link');
    expect(overview.selected_example).toBe('image');
  });

  it('keeps keys it does not know, in both records', () => {
    const held = { ...overview, theme_hint: { seen: true } };
    expect(progressRecord(held, 'practice', 'text').theme_hint).toEqual({ seen: true });
    expect(finishedRecord(held)).toEqual({
      completed_revision: 1,
      current_step: null,
      visited_steps: [],
      selected_example: null,
      theme_hint: { seen: true }
    });
  });
});

/** A promise the test settles by hand. */
function held<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

describe('save chain', () => {
  it.each([
    ['succeeds', (first: ReturnType<typeof held<string>>) => first.resolve('one')],
    ['fails', (first: ReturnType<typeof held<string>>) => first.reject('STORAGE_ERROR')]
  ])('sends the second save only after the first %s', async (_how, settle) => {
    const chain = new SaveChain();
    const sent: string[] = [];
    const first = held<string>();
    const one = chain.run(() => {
      sent.push('one');
      return first.promise;
    });
    one.catch(() => undefined);
    const two = chain.run(async () => {
      sent.push('two');
      return 'two';
    });
    await flush();
    expect(sent).toEqual(['one']);
    settle(first);
    expect(await two).toBe('two');
    expect(sent).toEqual(['one', 'two']);
  });

  it('settled() waits for everything queued, failures included', async () => {
    const chain = new SaveChain();
    const first = held<void>();
    chain.run(() => first.promise).catch(() => undefined);
    let done = false;
    void chain.settled().then(() => (done = true));
    await flush();
    expect(done).toBe(false);
    first.reject('x');
    await flush();
    expect(done).toBe(true);
  });
});

describe('sandbox keys', () => {
  it.each([
    // key, page, selected → action
    ['ArrowDown', 1, 'image', { kind: 'select', page: 1, example: 'text' }],
    ['ArrowDown', 1, 'link', { kind: 'select', page: 2, example: 'text' }],
    ['ArrowDown', 3, 'text', { kind: 'none' }],
    ['ArrowUp', 2, 'link', { kind: 'select', page: 2, example: 'text' }],
    ['ArrowUp', 2, 'text', { kind: 'select', page: 1, example: 'link' }],
    ['ArrowUp', 1, 'image', { kind: 'none' }],
    ['ArrowLeft', 2, 'link', { kind: 'select', page: 1, example: 'link' }],
    ['PageUp', 3, 'image', { kind: 'select', page: 2, example: 'image' }],
    ['ArrowLeft', 1, 'text', { kind: 'none' }],
    ['ArrowRight', 1, 'text', { kind: 'select', page: 2, example: 'text' }],
    ['PageDown', 2, 'image', { kind: 'select', page: 3, example: 'link' }],
    ['PageDown', 3, 'link', { kind: 'none' }],
    ['1', 2, 'image', { kind: 'select', page: 2, example: 'text' }],
    ['3', 3, 'link', { kind: 'select', page: 3, example: 'text' }],
    [' ', 1, 'image', { kind: 'toggle-preview' }],
    ['Enter', 3, 'text', { kind: 'paste' }],
    ['a', 1, 'image', null],
    ['4', 1, 'image', null]
  ] as const)('%s on page %i with %s', (key, page, selected, action) => {
    expect(sandboxKey({ key, code: '' }, { page, selected })).toEqual(action);
  });

  it('takes the Space key by its code whatever it types', () => {
    expect(sandboxKey({ key: 'Spacebar', code: 'Space' }, { page: 1, selected: 'image' })).toEqual({ kind: 'toggle-preview' });
  });
});

describe('guide window keys', () => {
  const base = { languageMenuOpen: false, fromTextField: false, handled: false };
  it.each([
    ['Escape', 'auto_paste', {}, { kind: 'finish' }],
    ['Escape', 'overview', {}, null],
    ['Escape', 'practice', {}, null],
    ['Escape', 'auto_paste', { languageMenuOpen: true }, null],
    ['Escape', 'auto_paste', { handled: true }, null],
    ['2', 'practice', {}, { kind: 'select-row', index: 1 }],
    ['2', 'practice', { fromTextField: true }, null],
    ['2', 'overview', {}, null]
  ] as const)('%s on %s %o', (key, step, context, action) => {
    expect(guideWindowKey({ key }, { ...base, ...context, step })).toEqual(action);
  });
});
