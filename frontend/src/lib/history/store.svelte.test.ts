import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installMockBridge, removeBridge, type MockBridge } from '$testing/bridge/mock';
import { pagedHistory, sampleClips } from '$testing/bridge/mock-history';
import type { ClipSummary } from '$lib/ipc';
import { settle } from '$lib/time/manual-clock';
import { activeFilterCount, HistoryStore } from './store.svelte';

let bridge: MockBridge;
let clips: ClipSummary[];

const detailOf = (args: Record<string, unknown>) => {
  const clip = clips.find((c) => c.id === args.id);
  return clip ? { ok: { ...clip, plain_text: clip.preview, flavors: [] } } : { error: { code: 'NOT_FOUND' } };
};

beforeEach(() => {
  clips = sampleClips(25);
  bridge = installMockBridge({
    answers: { query_history: pagedHistory(() => clips), get_clip: detailOf, delete_clip: { ok: null } }
  });
});

afterEach(() => removeBridge());

const requestedPages = () => bridge.callsTo('query_history').map((call) => (call.args.request as { page: number }).page);
const ids = (store: HistoryStore) => store.page.items.map((row) => row.id);

describe('HistoryStore.refresh', () => {
  it('applies only the newest of overlapping loads, and loading ends with it', async () => {
    const store = new HistoryStore();
    bridge.hold('query_history');
    const second = store.refresh(2);
    const third = store.refresh(3);
    const [held2, held3] = bridge.held('query_history');
    await held3.release();
    expect(await third).toBe(true);
    expect([store.page.page, store.loading, store.selectedId]).toEqual([3, false, 'c21']);
    // The older answer arrives last and changes nothing, not even the loading flag.
    store.loading = true;
    await held2.release();
    expect(await second).toBe(false);
    expect([store.page.page, store.loading, store.selectedId]).toEqual([3, true, 'c21']);
  });

  it('an older load finishing first does not end loading', async () => {
    const store = new HistoryStore();
    bridge.hold('query_history');
    const second = store.refresh(2);
    void store.refresh(3);
    await bridge.held('query_history')[0].release();
    expect(await second).toBe(false);
    expect([store.loading, store.page.items.length]).toEqual([true, 0]);
  });

  it('falls back once to the last page when the requested one is past the end', async () => {
    const store = new HistoryStore();
    expect(await store.refresh(5)).toBe(true);
    expect(requestedPages()).toEqual([5, 3]);
    expect([store.page.page, store.page.total_pages, ids(store)]).toEqual([3, 3, ['c21', 'c22', 'c23', 'c24', 'c25']]);
  });

  it.each([
    ['keeps a selection that is still on the page', 'c13', false, 'c13'],
    ['selects the first row when the selection left the page', 'c3', false, 'c11'],
    ['selects the first row when asked to', 'c13', true, 'c11']
  ])('%s', async (_name, selected, selectFirst, expected) => {
    const store = new HistoryStore();
    store.selectedId = selected;
    await store.refresh(2, selectFirst);
    expect(store.selectedId).toBe(expected);
    expect(store.detail?.id).toBe(expected);
  });

  it('a failed load leaves an empty page with the requested number, no selection and the error', async () => {
    const store = new HistoryStore();
    await store.refresh(1);
    bridge.rejectWith('query_history', { code: 'VALIDATION_ERROR' });
    expect(await store.refresh(2)).toBe(true);
    expect(store.page).toMatchObject({ items: [], page: 2, total_pages: 0 });
    expect([store.selectedId, store.detail, store.errorReason, store.loading]).toEqual([null, null, { code: 'VALIDATION_ERROR' }, false]);
  });

  it('sends the query and filters as one request record', async () => {
    const store = new HistoryStore();
    store.query = 'needle';
    store.filters = { content_type: 'link', source_id: 'app.one', time_range: 'any', favorites_only: true };
    await store.refresh(1);
    expect(bridge.callsTo('query_history')[0].args.request).toEqual({
      query: 'needle',
      page: 1,
      page_size: 10,
      favorites_only: true,
      content_type: 'link',
      source_id: 'app.one',
      since: null
    });
  });
});

describe('HistoryStore details', () => {
  it('serves a selection from the cache, and refetches a clip used again since', async () => {
    const store = new HistoryStore();
    await store.refresh(1);
    await store.select('c2');
    await store.select('c1');
    expect(bridge.callsTo('get_clip').map((call) => call.args.id)).toEqual(['c1', 'c2']);
    clips[0] = { ...clips[0], last_used_at: '2026-12-17T10:00:00.000Z' };
    await store.refresh(1);
    expect(bridge.callsTo('get_clip').map((call) => call.args.id)).toEqual(['c1', 'c2', 'c1']);
    expect(store.detail?.last_used_at).toBe('2026-12-17T10:00:00.000Z');
  });

  it('a newer selection wins over a slower detail; a failed detail keeps the selection', async () => {
    const store = new HistoryStore();
    await store.refresh(1);
    bridge.hold('get_clip');
    const slow = store.select('c2');
    const fast = store.select('c3');
    const [heldSlow, heldFast] = bridge.held('get_clip');
    await heldFast.release();
    await fast;
    await heldSlow.release();
    await slow;
    expect([store.selectedId, store.detail?.id, store.detailPending]).toEqual(['c3', 'c3', false]);
    bridge.unhold('get_clip').rejectWith('get_clip', { code: 'NOT_FOUND' });
    await store.select('c4');
    expect([store.selectedId, store.detail, store.errorReason]).toEqual(['c4', null, { code: 'NOT_FOUND' }]);
  });

  it('evict and clearCaches make the next selection ask again', async () => {
    const store = new HistoryStore();
    await store.refresh(1);
    store.evict('c1');
    await store.select('c1');
    await store.select('c2');
    store.clearCaches();
    await store.select('c2');
    expect(bridge.callsTo('get_clip').map((call) => call.args.id)).toEqual(['c1', 'c1', 'c2', 'c2']);
  });
});

describe('HistoryStore.deleteSelected', () => {
  it.each([
    // clips, page, selected, deleted-from-list, expected page, expected selection
    ['the middle row selects the row after it', 25, 1, 'c5', 1, 'c6'],
    ['the last row selects the row before it', 25, 1, 'c10', 1, 'c9'],
    ['the only row of page 4 shows page 3 and its first row', 31, 4, 'c31', 3, 'c21']
  ])('%s', async (_name, count, page, selected, expectedPage, expectedSelection) => {
    clips = sampleClips(count);
    bridge.setAnswer('delete_clip', (args) => {
      clips = clips.filter((clip) => clip.id !== args.id);
      return { ok: null };
    });
    const store = new HistoryStore();
    await store.refresh(page);
    await store.select(selected);
    await store.deleteSelected();
    expect(bridge.callsTo('delete_clip').map((call) => call.args)).toEqual([{ id: selected }]);
    expect([store.page.page, store.selectedId, store.detail?.id]).toEqual([expectedPage, expectedSelection, expectedSelection]);
  });

  it('a failed delete rejects and changes nothing', async () => {
    const store = new HistoryStore();
    await store.refresh(1);
    await store.select('c3');
    bridge.rejectWith('delete_clip', { code: 'STORAGE_ERROR' });
    await expect(store.deleteSelected()).rejects.toEqual({ code: 'STORAGE_ERROR' });
    expect([store.selectedId, ids(store).length, requestedPages()]).toEqual(['c3', 10, [1]]);
  });

  it('does nothing without a selection', async () => {
    const store = new HistoryStore();
    await store.deleteSelected();
    await settle();
    expect(bridge.calls).toEqual([]);
  });
});

describe('filters', () => {
  it('clearFilters keeps the favourites scope', () => {
    const store = new HistoryStore();
    store.filters = { content_type: 'image', source_id: 's', time_range: 'week', favorites_only: true };
    store.clearFilters();
    expect(store.filters).toEqual({ content_type: null, source_id: null, time_range: 'any', favorites_only: true });
  });

  it.each([
    [{ content_type: null, source_id: null, time_range: 'any', favorites_only: true }, 0],
    [{ content_type: 'text', source_id: null, time_range: 'any' }, 1],
    [{ content_type: 'text', source_id: 'a', time_range: 'day' }, 3]
  ] as const)('%j counts %i active filters', (filters, count) => {
    expect(activeFilterCount(filters)).toBe(count);
  });
});
