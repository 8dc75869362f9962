import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installMockBridge, removeBridge, type MockBridge } from '$testing/bridge/mock';
import { pagedHistory, sampleClips } from '$testing/bridge/mock-history';
import type { HistoryFacets } from '$lib/ipc';
import { ManualClock } from '$lib/time/manual-clock';
import { HistoryFacetState, MAX_SOURCE_OPTIONS } from './facets.svelte';
import { HistorySearch } from './search.svelte';
import { HistoryStore } from './store.svelte';

let bridge: MockBridge;
let clock: ManualClock;

const facets = (sources: string[], typeTotal = 3): HistoryFacets => ({
  type_total: typeTotal,
  type_counts: { text: typeTotal },
  sources: sources.map((id) => ({ id, name: `App ${id}`, available: true }))
});

function harness() {
  const store = new HistoryStore();
  const facetState = new HistoryFacetState();
  const popoverClosed: number[] = [];
  const search = new HistorySearch({
    store,
    facets: facetState,
    reloadPage: (page) => store.refresh(page),
    closeFilterPopover: () => popoverClosed.push(clock.now()),
    clock
  });
  return { store, facets: facetState, search, popoverClosed };
}

const queryCalls = () => bridge.callsTo('query_history').map((call) => call.args.request as Record<string, unknown>);
const facetCalls = () => bridge.callsTo('get_history_facets').map((call) => call.args);

beforeEach(() => {
  clock = new ManualClock();
  bridge = installMockBridge({
    answers: {
      query_history: pagedHistory(() => sampleClips(25)),
      get_clip: (args) => ({ ok: { id: args.id, plain_text: '', flavors: [] } }),
      get_history_facets: { ok: facets(['a', 'b']) }
    }
  });
});

afterEach(() => removeBridge());

describe('search debouncing', () => {
  it('inputs at 0, 100 and 219 ms make one page and one facet request, at 339 ms', async () => {
    const { store, search } = harness();
    for (const [at, text] of [[0, 'a'], [100, 'ab'], [219, 'abc']] as const) {
      await clock.advanceTo(at);
      store.query = text;
      search.scheduleSearch();
    }
    await clock.advanceTo(338);
    expect([queryCalls().length, facetCalls().length]).toEqual([0, 0]);
    await clock.advanceTo(339);
    expect(queryCalls()).toEqual([expect.objectContaining({ query: 'abc', page: 1 })]);
    expect(facetCalls()).toEqual([expect.objectContaining({ request: expect.objectContaining({ query: 'abc' }), sourceQuery: '' })]);
  });

  it('the source search shows the text at once and asks for facets 120 ms after the last input', async () => {
    const { facets: state, search } = harness();
    search.scheduleFacets('sa');
    await clock.advance(60);
    search.scheduleFacets('saf');
    expect(state.sourceQuery).toBe('saf');
    await clock.advance(119);
    expect(facetCalls()).toEqual([]);
    await clock.advance(1);
    expect(facetCalls().map((args) => args.sourceQuery)).toEqual(['saf']);
  });

  it('closing the filters drops a waiting source search, which cannot bring its text back', async () => {
    const { facets: state, search, popoverClosed } = harness();
    search.scheduleFacets('saf');
    search.closeFilters();
    await clock.advance(500);
    expect([state.sourceQuery, facetCalls(), popoverClosed]).toEqual(['', [], [0]]);
  });
});

describe('loadFacets', () => {
  it('applies the newest answer only, and a failure keeps the previous facets', async () => {
    const { search, facets: state } = harness();
    await search.loadFacets();
    bridge.hold('get_history_facets');
    const older = search.loadFacets('x');
    const newer = search.loadFacets('y');
    const [heldOlder, heldNewer] = bridge.held('get_history_facets');
    heldNewer.resolve(facets(['y'], 7));
    await newer;
    heldOlder.resolve(facets(['x'], 9));
    await older;
    expect([state.typeTotal, state.sources.map((s) => s.id), state.sourceQuery]).toEqual([7, ['y'], 'y']);
    bridge.unhold('get_history_facets').rejectWith('get_history_facets', { code: 'STORAGE_ERROR' });
    await search.loadFacets('z');
    expect([state.typeTotal, state.sources.map((s) => s.id)]).toEqual([7, ['y']]);
  });

  it('keeps the chosen source in front when the answer lacks it, and lists at most 20', async () => {
    const { store, search, facets: state } = harness();
    await search.loadFacets();
    store.filters.source_id = 'b';
    const many = Array.from({ length: 25 }, (_, i) => `s${i}`);
    bridge.resolveWith('get_history_facets', facets(many));
    await search.loadFacets('s');
    expect(state.sources).toHaveLength(MAX_SOURCE_OPTIONS);
    expect(state.sources.slice(0, 2).map((s) => s.id)).toEqual(['b', 's0']);
    // Present in the answer: it keeps its own place.
    bridge.resolveWith('get_history_facets', facets(['a', 'b']));
    await search.loadFacets('');
    expect(state.sources.map((s) => s.id)).toEqual(['a', 'b']);
  });
});

describe('switchScope', () => {
  it('restores the query, filters, page and selection each scope had', async () => {
    const { store, search } = harness();
    store.query = 'clip';
    store.filters.content_type = 'text';
    await store.refresh(2);
    await store.select('c14');
    search.scheduleSearch();

    await search.switchScope(true);
    expect([store.query, store.filters, store.selectedId, store.page.page]).toEqual([
      '',
      { content_type: null, source_id: null, time_range: 'any', favorites_only: true },
      'c1',
      1
    ]);
    store.query = 'fav';
    await search.switchScope(false);
    expect([store.query, store.filters, store.selectedId, store.page.page]).toEqual([
      'clip',
      { content_type: 'text', source_id: null, time_range: 'any' },
      'c14',
      2
    ]);
    await search.switchScope(true);
    expect(store.query).toBe('fav');
    // The search scheduled before the first switch never ran.
    await clock.advance(1000);
    expect(queryCalls().map((request) => [request.page, request.favorites_only, request.query])).toEqual([
      [2, false, 'clip'],
      [1, true, ''],
      [2, false, 'clip'],
      [1, true, 'fav']
    ]);
    expect(facetCalls()).toHaveLength(3);
  });

  it('does nothing when the scope is already the requested one', async () => {
    const { search } = harness();
    await search.switchScope(false);
    expect(bridge.calls).toEqual([]);
  });
});
