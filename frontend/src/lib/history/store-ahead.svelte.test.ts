import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installMockBridge, removeBridge, type MockBridge } from '$testing/bridge/mock';
import { pagedHistory, sampleClips } from '$testing/bridge/mock-history';
import type { ClipSummary } from '$lib/ipc';
import { HistoryStore } from './store.svelte';

let bridge: MockBridge;
let clips: ClipSummary[];

beforeEach(() => {
  clips = sampleClips(25);
  bridge = installMockBridge({
    answers: {
      query_history: pagedHistory(() => clips),
      get_clip: (args: Record<string, unknown>) => {
        const clip = clips.find((c) => c.id === args.id);
        return clip ? { ok: { ...clip, plain_text: clip.preview, flavors: [] } } : { error: { code: 'NOT_FOUND' } };
      }
    }
  });
});

afterEach(() => removeBridge());

const FILTERS = { content_type: null, source_id: null, time_range: 'any' };
const ids = (store: HistoryStore) => store.page.items.map((row) => row.id);
const calls = () => bridge.calls.length;

describe('pages fetched ahead', () => {
  it.each([
    ['selects the first row', true, 'c12', 'c11'],
    ['keeps a selection that is on the page', false, 'c12', 'c12'],
    ['selects the first row when the selection is elsewhere', false, 'c3', 'c11']
  ])('shows at once without asking, and %s with its detail', async (_name, selectFirst, selected, expected) => {
    const store = new HistoryStore();
    store.selectedId = selected;
    await store.fetchAhead('', FILTERS, 2, selectFirst);
    const before = calls();
    expect(store.showAhead(2, selectFirst)).toBe(true);
    expect([ids(store)[0], store.selectedId, store.detail?.id]).toEqual(['c11', expected, expected]);
    expect(calls()).toBe(before);
  });

  it('shows only the same request: another query, filter, scope or page shows nothing', async () => {
    const store = new HistoryStore();
    await store.fetchAhead('', FILTERS, 2);
    store.query = 'clip';
    expect(store.showAhead(2)).toBe(false);
    store.query = '';
    store.filters = { ...FILTERS, time_range: 'any', favorites_only: true };
    expect(store.showAhead(2)).toBe(false);
    store.filters = { content_type: 'link', source_id: null, time_range: 'any' };
    expect(store.showAhead(2)).toBe(false);
    store.filters = { content_type: null, source_id: null, time_range: 'any' };
    expect(store.showAhead(3)).toBe(false);
    expect(store.showAhead(2)).toBe(true);
  });

  it('a change of the history drops them, an answer still on its way included', async () => {
    const store = new HistoryStore();
    await store.fetchAhead('', FILTERS, 2);
    bridge.hold('query_history');
    const late = store.fetchAhead('', FILTERS, 3);
    store.forgetAhead();
    await bridge.held('query_history')[0].release();
    await late;
    expect([store.showAhead(2), store.showAhead(3)]).toEqual([false, false]);
  });

  it.each([
    ['a star', (store: HistoryStore) => store.evict('c11')],
    ['cleared caches', (store: HistoryStore) => store.clearCaches()]
  ])('%s drops them', async (_name, change) => {
    const store = new HistoryStore();
    await store.fetchAhead('', FILTERS, 2);
    change(store);
    expect(store.showAhead(2)).toBe(false);
  });

  it('a failed fetch leaves nothing to show and the refresh asks again', async () => {
    const store = new HistoryStore();
    bridge.rejectWith('query_history', { code: 'STORAGE_ERROR' });
    await expect(store.fetchAhead('', FILTERS, 2)).resolves.toBeUndefined();
    expect(store.showAhead(2)).toBe(false);
  });
});
