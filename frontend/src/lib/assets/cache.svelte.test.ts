import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installMockBridge, removeBridge, type MockBridge } from '$testing/bridge/mock';
import { sampleClip } from '$testing/bridge/mock-history';
import type { ClipDetail, ClipSummary, PreviewResource } from '$lib/ipc';
import { ManualClock } from '$lib/time/manual-clock';
import { AssetCache, ASSET_CACHE_LIMIT, defaultAssetCommands } from './cache.svelte';
import { FifoCache } from './fifo-cache';

let bridge: MockBridge;
let clock: ManualClock;

const resource = (data_url: string | null, extra: Partial<PreviewResource> = {}): PreviewResource => ({
  data_url,
  byte_size: null,
  access_denied: false,
  is_directory: false,
  ...extra
});

const detail = (clip: ClipSummary): ClipDetail => ({ ...clip, plain_text: null, flavors: [] });
const image = (id: string, source: string | null = null) =>
  detail(sampleClip(id, { content_type: 'image', source_app: source ? { id: source, name: `App ${source}` } : null }));
const file = (id: string, files: string[]) => detail(sampleClip(id, { content_type: 'file', metadata: { files } }));

const argsOf = (command: string) => bridge.callsTo(command).map((call) => call.args);

beforeEach(() => {
  clock = new ManualClock();
  bridge = installMockBridge({
    answers: {
      get_clip_asset: (args) => ({ ok: resource(`data:image/png;base64,${args.id}`) }),
      get_clip_file_asset: (args) => ({ ok: resource(`data:image/png;base64,${args.id}-${args.index}`, { byte_size: 2048 }) }),
      get_clip_thumbnail: (args) => ({ ok: resource(`data:image/png;base64,thumb-${args.id}`) }),
      get_source_app_icon: (args) => ({ ok: resource(`data:image/png;base64,icon-${args.id}`) })
    }
  });
});

afterEach(() => removeBridge());

/** The page's way of selecting: reset, then load the new clip's assets. */
function select(cache: AssetCache, clip: ClipDetail, loadFiles = true): Promise<void> {
  cache.resetSelection();
  return cache.loadSelection(clip.id, clip, loadFiles);
}

describe('full images and file previews', () => {
  it('three selections within 80 ms fetch only the last one, 80 ms after it', async () => {
    const cache = new AssetCache(defaultAssetCommands, clock);
    const loads = [select(cache, image('a'))];
    await clock.advance(30);
    loads.push(select(cache, image('b')));
    await clock.advance(30);
    loads.push(select(cache, image('c')));
    await clock.advance(79);
    expect(argsOf('get_clip_asset')).toEqual([]);
    await clock.advance(1);
    await Promise.all(loads);
    expect(argsOf('get_clip_asset')).toEqual([{ id: 'c' }]);
    expect(cache.assetUrl).toBe('data:image/png;base64,c');
    // Cached now: selecting it again shows it at once, without a call or a wait.
    void select(cache, image('a'));
    await select(cache, image('c'));
    expect([cache.assetUrl, argsOf('get_clip_asset').length]).toEqual(['data:image/png;base64,c', 1]);
  });

  it('an answer for a selection left meanwhile is dropped and not cached', async () => {
    const cache = new AssetCache(defaultAssetCommands, clock);
    bridge.hold('get_clip_asset');
    const first = select(cache, image('a'));
    await clock.advance(80);
    void select(cache, detail(sampleClip('t')));
    await bridge.held('get_clip_asset')[0].release();
    await first;
    expect(cache.assetUrl).toBeNull();
    bridge.unhold('get_clip_asset');
    const again = select(cache, image('a'));
    await clock.advance(80);
    await again;
    expect(argsOf('get_clip_asset')).toHaveLength(2);
  });

  it('reports the failed full image of the selected clip, but not a failed file preview', async () => {
    const cache = new AssetCache(defaultAssetCommands, clock);
    bridge.rejectWith('get_clip_asset', { code: 'NOT_FOUND' }).rejectWith('get_clip_file_asset', { code: 'PLATFORM_ERROR' });
    const failing = select(cache, image('a')).then(() => 'no error', (error: unknown) => error);
    await clock.advance(80);
    expect(await failing).toEqual({ code: 'NOT_FOUND' });
    const quiet = select(cache, file('f', ['/tmp/a.txt']));
    await clock.advance(80);
    await expect(quiet).resolves.toBeUndefined();
  });

  it('a file preview fills the file lists, and the first file becomes the row thumbnail', async () => {
    const cache = new AssetCache(defaultAssetCommands, clock);
    bridge.setAnswer('get_clip_file_asset', (args) =>
      args.index === 1
        ? { ok: resource(null, { access_denied: true, is_directory: true, byte_size: 4096 }) }
        : { ok: resource(`data:image/png;base64,first`, { byte_size: 10 }) }
    );
    const loading = select(cache, file('f', ['/tmp/a.png', '/tmp/private']));
    await clock.advance(80);
    await loading;
    expect([cache.assetUrl, cache.thumbnailUrls]).toEqual(['data:image/png;base64,first', { f: 'data:image/png;base64,first' }]);
    const second = cache.loadFile('f', 1);
    await clock.advance(80);
    await second;
    expect([cache.assetUrl, cache.fileAccessDenied]).toEqual([null, true]);
    expect([cache.fileThumbnailUrls, cache.fileByteSizes, cache.fileDirectories]).toEqual([
      ['data:image/png;base64,first', null],
      [10, 4096],
      [false, true]
    ]);
  });

  it('a file clip chosen by a reload (loadFiles false) asks for no preview', async () => {
    const cache = new AssetCache(defaultAssetCommands, clock);
    const loading = select(cache, file('f', ['/tmp/a.png']), false);
    await clock.advance(200);
    await loading;
    expect(argsOf('get_clip_file_asset')).toEqual([]);
  });
});

describe('source icons', () => {
  it('caches icons by source application, misses included', async () => {
    const cache = new AssetCache(defaultAssetCommands, clock);
    bridge.setAnswer('get_source_app_icon', (args) => (args.id === 'a' ? { error: { code: 'PLATFORM_ERROR' } } : { ok: resource('data:icon') }));
    await select(cache, detail(sampleClip('a', { source_app: { id: 'app.broken', name: 'Broken' } })));
    await clock.advance(0);
    await select(cache, detail(sampleClip('b', { source_app: { id: 'app.broken', name: 'Broken' } })));
    await select(cache, detail(sampleClip('c', { source_app: { id: 'app.good', name: 'Good' } })));
    await clock.advance(0);
    expect(cache.sourceIconUrl).toBe('data:icon');
    await select(cache, detail(sampleClip('d', { source_app: { id: 'app.good', name: 'Good' } })));
    expect(cache.sourceIconUrl).toBe('data:icon');
    // The miss was asked for once; the good icon once; each with the clip's id.
    expect(argsOf('get_source_app_icon')).toEqual([{ id: 'a' }, { id: 'c' }]);
  });
});

describe('thumbnails', () => {
  const rows = [
    sampleClip('i1', { content_type: 'image' }),
    sampleClip('t1'),
    sampleClip('i2', { content_type: 'image' }),
    sampleClip('i3', { content_type: 'image' })
  ];

  it('fetches the image rows of a page at once, skips failures and drops answers of an older page', async () => {
    const cache = new AssetCache(defaultAssetCommands, clock);
    bridge.setAnswer('get_clip_thumbnail', (args) => (args.id === 'i2' ? { error: { code: 'NOT_FOUND' } } : { ok: resource(`data:${args.id}`) }));
    cache.resetPage();
    await cache.loadPageThumbnails(rows);
    expect(cache.thumbnailUrls).toEqual({ i1: 'data:i1', i3: 'data:i3' });
    expect(argsOf('get_clip_thumbnail').map((args) => args.id)).toEqual(['i1', 'i2', 'i3']);

    bridge.hold('get_clip_thumbnail');
    cache.resetPage();
    const stale = cache.loadPageThumbnails(rows);
    expect(cache.thumbnailUrls).toEqual({ i1: 'data:i1', i3: 'data:i3' });
    cache.resetPage();
    await bridge.held('get_clip_thumbnail')[0].release();
    await stale;
    expect(cache.thumbnailUrls).toEqual({});
  });

  it('prefetches the image neighbours of the selection once', async () => {
    const cache = new AssetCache(defaultAssetCommands, clock);
    await cache.prefetchAdjacentImages(rows, 't1');
    await cache.prefetchAdjacentImages(rows, 't1');
    expect(argsOf('get_clip_asset')).toEqual([{ id: 'i1' }, { id: 'i2' }]);
    await select(cache, image('i2'));
    expect(cache.assetUrl).toBe('data:image/png;base64,i2');
  });

  it('evict drops the clip thumbnail and every asset of the clip', async () => {
    const cache = new AssetCache(defaultAssetCommands, clock);
    await cache.prefetchAdjacentImages(rows, 't1');
    cache.evict('i1');
    await cache.prefetchAdjacentImages(rows, 't1');
    expect(argsOf('get_clip_asset').map((args) => args.id)).toEqual(['i1', 'i2', 'i1']);
  });
});

describe('FifoCache', () => {
  it('the 101st key pushes out the first, even when the first was set again', () => {
    const cache = new FifoCache<string, number>(ASSET_CACHE_LIMIT);
    for (let i = 1; i <= ASSET_CACHE_LIMIT; i += 1) cache.set(`k${i}`, i);
    cache.set('k1', 1000);
    expect([cache.size, cache.get('k1')]).toEqual([100, 1000]);
    cache.set('k101', 101);
    expect([cache.has('k1'), cache.has('k2'), cache.has('k101'), cache.size]).toEqual([false, true, true, 100]);
  });
});
