import { beforeEach, describe, expect, it } from 'vitest';
import { setResolvedLanguage } from '$lib/i18n';
import { ManualClock } from '$lib/time/manual-clock';
import { createReleaseFeedReader, parseReleaseFeed, type ReleasePage } from './feed';
import { feedOf, HeldFetch } from '$testing/updates/feed-fixture';
import { ReleaseHistoryState } from './history.svelte';

beforeEach(() => setResolvedLanguage('en'));

/** A history over the real reader and a fetch the test answers. */
function historyOverFeed(updateVersion: string | null = null) {
  const network = new HeldFetch();
  const logged: unknown[] = [];
  const reader = createReleaseFeedReader({
    fetch: network.fetch,
    clock: new ManualClock(),
    feedUrl: () => 'https://jorvabel.app/changelog.json',
    log: async (error) => {
      logged.push(error);
    }
  });
  const history = new ReleaseHistoryState((page, force) => reader.loadReleasePage(page, force), updateVersion);
  return { network, logged, history };
}

/** A loader whose every call waits for the test. */
function heldLoader() {
  const calls: { page: number; force: boolean; resolve: (page: ReleasePage) => void; reject: (e: unknown) => void }[] = [];
  const loader = (page: number, force: boolean) =>
    new Promise<ReleasePage>((resolve, reject) => calls.push({ page, force, resolve, reject }));
  return { calls, loader };
}

const pageOf = (count: number, from: number, hasMore: boolean): ReleasePage => ({
  releases: parseReleaseFeed(feedOf(from + count)).slice(from),
  hasMore
});

describe('paging', () => {
  it('25 releases: 10, then 20 and 25 as the list scrolls to its end; then nothing more', async () => {
    const { network, history } = historyOverFeed();
    const first = history.load(1);
    network.last.answer(200, feedOf(25));
    await first;
    const shown = [history.releases.length];
    await history.scrolled(1000, 0, 400);
    expect(history.releases).toHaveLength(10);
    for (let step = 0; step < 3; step += 1) {
      await history.scrolled(360, 0, 300);
      shown.push(history.releases.length);
    }
    expect(shown).toEqual([10, 20, 25, 25]);
    expect([history.page, history.hasMore, network.requests.length]).toEqual([3, false, 1]);
  });

  it('a failed first load shows the unavailable text, and retry fetches page 1 afresh', async () => {
    const { network, logged, history } = historyOverFeed();
    const first = history.load(1);
    network.last.answer(500, null);
    await first;
    expect([history.error, history.loading, history.releases.length]).toEqual([
      'Release notes are unavailable right now. Check your connection and try again.',
      false,
      0
    ]);
    expect(logged).toHaveLength(1);
    const again = history.retry();
    network.last.answer(200, feedOf(3));
    await again;
    expect([history.error, history.releases.length, network.requests.length]).toEqual(['', 3, 2]);
  });
});

describe('selection', () => {
  it.each([
    ['nothing offered', null, '0.30.0'],
    ['an offer written with a leading v', 'v0.28.0', '0.28.0'],
    ['an offer not listed', '9.9.9', '0.30.0']
  ])('%s selects %s', async (_name, offer, selected) => {
    const { network, history } = historyOverFeed(offer);
    const load = history.load(1);
    network.last.answer(200, feedOf(5));
    await load;
    expect(history.selected?.version).toBe(selected);
  });

  it('keeps the selected release across a reload and follows a later offer without loading', async () => {
    const { calls, loader } = heldLoader();
    const history = new ReleaseHistoryState(loader);
    const first = history.load(1);
    calls[0].resolve(pageOf(10, 0, true));
    await first;
    history.select(history.releases[3]);
    const again = history.load(1, true);
    calls[1].resolve(pageOf(10, 0, true));
    await again;
    expect(history.selected?.version).toBe('0.27.0');
    history.setUpdateVersion('V0.25.0');
    expect([history.selected?.version, calls.length]).toEqual(['0.25.0', 2]);
  });

  it.each([
    ['ArrowDown', 0, 180, 1],
    ['ArrowUp', 0, 180, 0],
    ['PageDown', 0, 180, 5],
    ['PageDown', 0, null, 1],
    ['PageDown', 7, 180, 9],
    ['PageUp', 7, 180, 2],
    ['Home', 7, 180, 0],
    ['End', 2, 180, 9]
  ])('%s from %i with a %s px list selects %i', async (key, from, height, to) => {
    const { calls, loader } = heldLoader();
    const history = new ReleaseHistoryState(loader);
    const load = history.load(1);
    calls[0].resolve(pageOf(10, 0, false));
    await load;
    history.select(history.releases[from]);
    expect(history.move(key, height)).toBe(to);
    expect(history.selected?.version).toBe(history.releases[to].version);
  });

  it('keys that reach the end load the next page; other keys are left alone', async () => {
    const { calls, loader } = heldLoader();
    const history = new ReleaseHistoryState(loader);
    const load = history.load(1);
    calls[0].resolve(pageOf(10, 0, true));
    await load;
    expect(history.move('Enter', 180)).toBeNull();
    history.move('PageDown', 180);
    expect(calls).toHaveLength(1);
    history.move('ArrowDown', 180);
    history.move('ArrowDown', 180);
    history.move('ArrowDown', 180);
    expect(calls).toHaveLength(1);
    history.move('ArrowDown', 180);
    expect(calls.map((call) => call.page)).toEqual([1, 2]);
  });
});

describe('overtaken loads', () => {
  it('a forced refresh while page 2 is loading ignores the page-2 answer', async () => {
    const { calls, loader } = heldLoader();
    const history = new ReleaseHistoryState(loader);
    const first = history.load(1);
    calls[0].resolve(pageOf(10, 0, true));
    await first;
    const more = history.loadMore();
    const refresh = history.load(1, true);
    calls[2].resolve(pageOf(10, 0, true));
    await refresh;
    calls[1].resolve(pageOf(10, 10, false));
    await more;
    expect([history.releases.length, history.page, history.hasMore, history.loading]).toEqual([10, 1, true, false]);
    expect(calls.map((call) => [call.page, call.force])).toEqual([
      [1, false],
      [2, false],
      [1, true]
    ]);
  });

  it('a disposed history ignores the answer of its running load', async () => {
    const { calls, loader } = heldLoader();
    const history = new ReleaseHistoryState(loader);
    const load = history.load(1);
    history.dispose();
    calls[0].resolve(pageOf(10, 0, true));
    await load;
    expect([history.releases.length, history.loading]).toEqual([0, true]);
  });
});
