/**
 * Images, file previews, list thumbnails and source-application icons of the main page, fetched
 * as data URLs and kept in three caches of at most 100 entries each. A selection, an asset and a
 * page number void older answers: a stale answer neither changes what is shown nor (for the
 * selection and asset checks) enters a cache. Full images and file previews are fetched only
 * after the selection has been quiet for 80 ms, so holding an arrow key fetches only where it stops.
 */
import { getClipAsset, getClipFileAsset, getClipThumbnail, getSourceAppIcon } from '$lib/ipc';
import type { ClipDetail, ClipSummary, PreviewResource } from '$lib/ipc';
import { systemClock, type Clock } from '$lib/time/clock';
import { FifoCache } from './fifo-cache';
import { ThumbnailLoader } from './thumbnails.svelte';

export interface AssetCommands {
  getClipAsset(id: string): Promise<PreviewResource>;
  getClipFileAsset(id: string, index: number): Promise<PreviewResource>;
  getClipThumbnail(id: string): Promise<PreviewResource>;
  /** Takes the clip's id; the icon is cached under its source application's id. */
  getSourceAppIcon(id: string): Promise<PreviewResource>;
}

export const defaultAssetCommands: AssetCommands = {
  getClipAsset: (id) => getClipAsset(id),
  getClipFileAsset: (id, index) => getClipFileAsset(id, index),
  getClipThumbnail: (id) => getClipThumbnail(id),
  getSourceAppIcon: (id) => getSourceAppIcon(id)
};

/** Quiet time after a selection before its full image or file preview is asked for. */
export const ASSET_SETTLE_MS = 80;
/** Entries each cache keeps. */
export const ASSET_CACHE_LIMIT = 100;

/** "image" for an image clip's full image, else the index of a file clip's file. */
type AssetTarget = 'image' | number;

const assetKey = (clipId: string, target: AssetTarget) => `${clipId}:${target}`;

export class AssetCache {
  assetUrl = $state<string | null>(null);
  fileAccessDenied = $state(false);
  sourceIconUrl = $state<string | null>(null);
  fileThumbnailUrls = $state<(string | null)[]>([]);
  fileByteSizes = $state<(number | null)[]>([]);
  fileDirectories = $state<boolean[]>([]);

  readonly #assets = new FifoCache<string, PreviewResource>(ASSET_CACHE_LIMIT);
  readonly #thumbnails: ThumbnailLoader;
  /** Source application id to icon; null records a known miss, so it is not asked again. */
  readonly #icons = new FifoCache<string, string | null>(ASSET_CACHE_LIMIT);
  #selection = 0;
  #asset = 0;
  #wait: { handle: unknown; release: () => void } | null = null;
  #fileClipId: string | null = null;

  constructor(
    private readonly commands: AssetCommands = defaultAssetCommands,
    private readonly clock: Clock = systemClock
  ) {
    this.#thumbnails = new ThumbnailLoader((id) => this.commands.getClipThumbnail(id));
  }

  /** The list thumbnails of the page on screen, by clip id. */
  get thumbnailUrls(): Record<string, string> {
    return this.#thumbnails.urls;
  }

  /** Voids every answer for the previous selection and clears what it showed. */
  resetSelection(): void {
    this.#selection += 1;
    this.#asset += 1;
    this.#cancelWait();
    this.assetUrl = null;
    this.fileAccessDenied = false;
    this.sourceIconUrl = null;
    this.fileThumbnailUrls = [];
    this.fileByteSizes = [];
    this.fileDirectories = [];
  }

  /** Voids the thumbnail answers of the previous page. */
  resetPage(): void {
    this.#thumbnails.reset();
  }

  /**
   * Starts the source icon; then waits for an image clip's full image or, with loadFiles, a file
   * clip's first file. Rejects only when the full image of the still selected clip failed.
   */
  async loadSelection(clipId: string, detail: ClipDetail, loadFiles: boolean): Promise<void> {
    const selection = this.#selection;
    this.#loadSourceIcon(clipId, detail, selection);
    if (detail.content_type === 'image') await this.#loadAsset(clipId, 'image', selection, this.#asset);
    else if (detail.content_type === 'file' && loadFiles) await this.loadFile(clipId, 0);
  }

  /** Shows the preview of one file of a file clip; a failure leaves the path text shown. */
  async loadFile(clipId: string, index: number): Promise<void> {
    this.#fileClipId = clipId;
    this.#asset += 1;
    this.assetUrl = null;
    this.fileAccessDenied = false;
    await this.#loadAsset(clipId, index, this.#selection, this.#asset);
  }

  /** Shows the cached thumbnails of rows and fetches those of image rows not cached, all at once. */
  loadPageThumbnails(rows: readonly ClipSummary[]): Promise<void> {
    return this.#thumbnails.load(rows);
  }

  /** Fetches ahead the full images of the image rows right before and after clipId. */
  async prefetchAdjacentImages(rows: readonly ClipSummary[], clipId: string): Promise<void> {
    const index = rows.findIndex((row) => row.id === clipId);
    if (index < 0) return;
    const neighbours = [rows[index - 1], rows[index + 1]].filter(
      (row): row is ClipSummary => !!row && row.content_type === 'image' && !this.#assets.has(assetKey(row.id, 'image'))
    );
    await Promise.all(
      neighbours.map((row) =>
        this.commands.getClipAsset(row.id).then(
          (resource) => this.#assets.set(assetKey(row.id, 'image'), resource),
          () => undefined
        )
      )
    );
  }

  /** Forgets a clip's thumbnail and every asset of it (deleted or re-starred clips). */
  evict(clipId: string): void {
    this.#thumbnails.forget(clipId);
    this.#assets.deleteWhere((key) => key.startsWith(`${clipId}:`));
  }

  clear(): void {
    this.resetSelection();
    this.#thumbnails.clear();
    this.#assets.clear();
    this.#icons.clear();
  }

  #loadSourceIcon(clipId: string, detail: ClipDetail, selection: number): void {
    const source = detail.source_app;
    if (!source) return;
    if (this.#icons.has(source.id)) {
      this.sourceIconUrl = this.#icons.get(source.id) ?? null;
      return;
    }
    this.commands.getSourceAppIcon(clipId).then(
      (resource) => {
        if (selection !== this.#selection) return;
        const url = resource?.data_url ?? null;
        this.#icons.set(source.id, url);
        this.sourceIconUrl = url;
      },
      () => {
        if (selection === this.#selection) this.#icons.set(source.id, null);
      }
    );
  }

  async #loadAsset(clipId: string, target: AssetTarget, selection: number, asset: number): Promise<void> {
    const current = () => selection === this.#selection && asset === this.#asset;
    const key = assetKey(clipId, target);
    const cached = this.#assets.get(key);
    if (cached) {
      if (current()) this.#apply(target, cached);
      return;
    }
    if (!(await this.#settle()) || !current()) return;
    let resource: PreviewResource;
    try {
      resource = target === 'image' ? await this.commands.getClipAsset(clipId) : await this.commands.getClipFileAsset(clipId, target);
    } catch (error) {
      // Only the failed full image of the clip still shown is the caller's to report.
      if (current() && target === 'image') throw error;
      return;
    }
    if (!current()) return;
    this.#assets.set(key, resource);
    this.#apply(target, resource);
  }

  /** Waits ASSET_SETTLE_MS; resolves false when a later wait or a reset cancelled it. */
  #settle(): Promise<boolean> {
    this.#cancelWait();
    return new Promise((resolve) => {
      const handle = this.clock.setTimeout(() => {
        this.#wait = null;
        resolve(true);
      }, ASSET_SETTLE_MS);
      this.#wait = { handle, release: () => resolve(false) };
    });
  }

  #cancelWait(): void {
    if (!this.#wait) return;
    this.clock.clearTimeout(this.#wait.handle);
    this.#wait.release();
    this.#wait = null;
  }

  #apply(target: AssetTarget, resource: PreviewResource): void {
    this.assetUrl = resource.data_url;
    this.fileAccessDenied = target !== 'image' && resource.access_denied === true;
    if (target === 'image') return;
    this.fileThumbnailUrls[target] = resource.data_url;
    if (target === 0 && resource.data_url && this.#fileClipId !== null) {
      // The first file's preview becomes the list row's thumbnail from now on.
      this.#thumbnails.put(this.#fileClipId, resource.data_url);
    }
    if (resource.byte_size !== null && resource.byte_size !== undefined) this.fileByteSizes[target] = resource.byte_size;
    this.fileDirectories[target] = resource.is_directory ?? false;
  }
}
