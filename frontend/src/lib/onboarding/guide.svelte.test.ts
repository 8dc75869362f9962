import { describe, expect, it, vi } from 'vitest';
import type { LanguagePreference, OnboardingState } from '$lib/ipc';
import { GuideController, type GuideMode } from './guide.svelte';

const START: OnboardingState = { completed_revision: null, current_step: 'overview', visited_steps: ['overview'], selected_example: 'image' };
const FINISHED = { completed_revision: 1, current_step: null, visited_steps: [], selected_example: null };

/** A command whose calls wait until the test settles them, oldest first. */
function heldCommand<T>() {
  const calls: { args: unknown[]; resolve: (value: T) => void; reject: (error: unknown) => void }[] = [];
  const fn = vi.fn(
    (...args: unknown[]) =>
      new Promise<T>((resolve, reject) => {
        calls.push({ args, resolve, reject });
      })
  );
  return { fn, calls };
}

const flush = async () => {
  for (let i = 0; i < 5; i += 1) await new Promise((resolve) => setTimeout(resolve, 0));
};

function guide(mode: GuideMode = 'first_run', initial: OnboardingState = START) {
  const save = heldCommand<OnboardingState>();
  const finished = vi.fn();
  let preference: LanguagePreference = 'system';
  const controller = new GuideController({
    initial,
    mode,
    commands: {
      saveOnboardingState: save.fn,
      previewOnboardingExample: vi.fn(async () => 'native_closed' as const),
      setLanguagePreference: vi.fn(async () => null)
    },
    language: { current: () => preference, apply: (next) => (preference = next) },
    ui: { afterRender: async () => {}, focusSandbox: () => {} },
    onfinish: finished
  });
  const sent = () => save.fn.mock.calls.map(([record]) => record as OnboardingState);
  return { controller, save, sent, finished };
}

describe('finishing the guide', () => {
  it('waits for the queued saves and writes the finished record last', async () => {
    const { controller, save, sent, finished } = guide();
    void controller.next();
    await flush();
    void controller.finish();
    await flush();
    expect(sent()).toHaveLength(1);
    save.calls[0].resolve(sent()[0]);
    await flush();
    expect(sent().at(-1)).toEqual(FINISHED);
    save.calls[1].resolve(sent()[1]);
    await flush();
    expect(finished.mock.calls).toEqual([[false]]);
  });

  it('while finishing, Next, Previous, Select and sandbox keys make no call and change nothing', async () => {
    const { controller, sent } = guide('first_run', { ...START, current_step: 'practice', visited_steps: ['overview', 'practice'] });
    void controller.finish();
    await flush();
    expect(sent()).toEqual([FINISHED]);
    await controller.next();
    await controller.previous();
    await controller.selectExample('link');
    expect(controller.sandboxKey({ key: 'ArrowDown' })).toBe(true);
    await controller.selectRow(2);
    await flush();
    expect(sent()).toEqual([FINISHED]);
    expect([controller.step, controller.selectedExample]).toEqual(['practice', 'image']);
  });

  it('a rejected finish gives the guide back with the error', async () => {
    const { controller, save, finished, sent } = guide();
    const done = controller.finish();
    await flush();
    save.calls[0].reject({ code: 'STORAGE_ERROR' });
    await done;
    expect(controller.finishing).toBe(false);
    expect(controller.errorMessage).not.toBe('');
    expect(finished).not.toHaveBeenCalled();
    void controller.next();
    await flush();
    expect(sent().at(-1)?.current_step).toBe('practice');
  });

  it('a second finish while finishing does nothing', async () => {
    const { controller, sent } = guide();
    void controller.finish();
    void controller.finish();
    await flush();
    expect(sent()).toHaveLength(1);
  });

  it('quick_start saves nothing, not even before a restart, and opens the settings', async () => {
    const { controller, sent, finished } = guide('quick_start', { ...START, completed_revision: 1 });
    await controller.next();
    await controller.selectExample('link');
    await expect(controller.saveProgress()).resolves.toBeUndefined();
    await controller.finish();
    expect(sent()).toEqual([]);
    expect(finished.mock.calls).toEqual([[true]]);
  });
});

describe('starting and saving progress', () => {
  it.each([
    ['practice', 'practice'],
    ['file_preview', 'overview'],
    ['system_preview', 'overview'],
    [null, 'overview']
  ] as const)('a stored step %s starts on %s, saving nothing', async (stored, shown) => {
    const { controller, sent } = guide('first_run', { ...START, current_step: stored });
    await controller.show();
    expect(controller.step).toBe(shown);
    expect(sent()).toEqual([]);
  });

  it('a failed progress save shows the error and keeps the new step; the next save sends the whole record', async () => {
    const { controller, save, sent } = guide();
    const going = controller.next();
    await flush();
    save.calls[0].reject({ code: 'STORAGE_ERROR' });
    await going;
    expect(controller.step).toBe('practice');
    expect(controller.errorMessage).not.toBe('');
    void controller.selectExample('text');
    await flush();
    expect(sent()[1]).toEqual({ completed_revision: null, current_step: 'practice', visited_steps: ['overview', 'practice'], selected_example: 'text' });
  });

  it('Enter on page 3 after "3" pastes the old text; on the image it shows the picture', async () => {
    const { controller } = guide('first_run', { ...START, current_step: 'practice' });
    controller.sandboxPage = 3;
    controller.sandboxKey({ key: '3' });
    await flush();
    controller.sandboxKey({ key: 'Enter' });
    expect([controller.selectedExample, controller.targetText, controller.targetShowsImage]).toEqual(['text', 'A text copied long ago', false]);
    controller.sandboxKey({ key: '2' });
    await flush();
    controller.sandboxKey({ key: 'Enter' });
    expect([controller.targetText, controller.targetShowsImage]).toEqual(['', true]);
  });
});
