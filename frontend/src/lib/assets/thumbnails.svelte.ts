/**
 * The list thumbnails of the page on screen, for the main page's list and the quick panel: the
 * image rows' thumbnails fetched at once as data URLs and kept in a cache of at most 100 entries.
 * A new page voids the answers of the previous one: a stale answer is neither shown nor cached.
 */
import type { ClipSummary, PreviewResource } from '$lib/ipc';
import { FifoCache } from './fifo-cache';

/** Entries the cache keeps. */
export const THUMBNAIL_CACHE_LIMIT = 100;

export class ThumbnailLoader {
  /** The shown page's thumbnails by clip id. */
  urls = $state<Record<string, string>>({});

  readonly #cache = new FifoCache<string, string>(THUMBNAIL_CACHE_LIMIT);
  #page = 0;

  constructor(private readonly fetchThumbnail: (id: string) => Promise<PreviewResource>) {}

  /** Voids the answers of the previous page and clears what it showed. */
  reset(): void {
    this.#page += 1;
    this.urls = {};
  }

  /** Shows the cached thumbnails of rows and fetches those of image rows not cached, all at once. */
  async load(rows: readonly ClipSummary[]): Promise<void> {
    const page = this.#page;
    const show = () => {
      const urls: Record<string, string> = {};
      for (const row of rows) {
        const url = this.#cache.get(row.id);
        if (url) urls[row.id] = url;
      }
      this.urls = urls;
    };
    show();
    const missing = rows.filter((row) => row.content_type === 'image' && !this.#cache.has(row.id));
    await Promise.all(
      missing.map(async (row) => {
        let resource: PreviewResource;
        try {
          resource = await this.fetchThumbnail(row.id);
        } catch {
          return;
        }
        if (page !== this.#page) return;
        if (resource?.data_url) this.#cache.set(row.id, resource.data_url);
        show();
      })
    );
  }

  /** Makes url the row's thumbnail from now on (a file clip's first file preview). */
  put(clipId: string, url: string): void {
    this.#cache.set(clipId, url);
    this.urls = { ...this.urls, [clipId]: url };
  }

  forget(clipId: string): void {
    this.#cache.delete(clipId);
  }

  clear(): void {
    this.reset();
    this.#cache.clear();
  }
}
