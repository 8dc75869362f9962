/**
 * The release-notes feed: its validation, the safety test of its HTML notes, the fetch with its
 * time limit, and the reader that caches the feed and its pages of ten for the life of the page.
 */
import type { Clock } from '$lib/time/clock';
import { RELEASE_PAGE } from '../addresses';

export const RELEASES_PER_PAGE = 10;
export const FEED_TIMEOUT_MS = 30_000;
export const RELEASE_UNAVAILABLE = 'RELEASE_UNAVAILABLE';

export interface ReleaseEntry {
  version: string;
  publishedAt: string;
  notes: string;
  /** The feed's HTML notes when they pass the safety test, else null (the plain notes show). */
  notesHtml: string | null;
  url: string;
  isLatest: boolean;
}

export interface ReleasePage {
  releases: ReleaseEntry[];
  hasMore: boolean;
}

/** A feed the reader refuses; carries the code "RELEASE_UNAVAILABLE". */
export class ReleaseFeedError extends Error {
  readonly code = RELEASE_UNAVAILABLE;
  constructor(message: string) {
    super(message);
    this.name = 'ReleaseFeedError';
  }
}

const REFUSED_HTML = [
  /<(script|iframe|form|img)/i,
  /\son[a-z]+\s*=/i,
  /(href|src)\s*=\s*['"]?\s*javascript:/i
];

/** A first, textual test of HTML notes; what passes is still walked by the sanitiser. */
export function isSafeReleaseHtml(html: string): boolean {
  return !REFUSED_HTML.some((pattern) => pattern.test(html));
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return value !== null && typeof value === 'object' && !Array.isArray(value);
}

function readEntry(value: unknown, index: number): ReleaseEntry {
  if (!isRecord(value)) throw new ReleaseFeedError('Invalid release');
  const { version, publishedAt, notes, notesHtml, url, isLatest } = value;
  if (
    typeof version !== 'string' ||
    typeof publishedAt !== 'string' ||
    typeof notes !== 'string' ||
    typeof url !== 'string' ||
    !Number.isFinite(Date.parse(publishedAt)) ||
    !url.startsWith(`${RELEASE_PAGE}/tag/`)
  ) {
    throw new ReleaseFeedError('Invalid release');
  }
  return {
    version,
    publishedAt,
    notes,
    notesHtml: typeof notesHtml === 'string' && isSafeReleaseHtml(notesHtml) ? notesHtml : null,
    url,
    isLatest: index === 0 || isLatest === true
  };
}

/** The validated releases of a feed document, newest first; one bad release refuses the whole feed. */
export function parseReleaseFeed(document: unknown): ReleaseEntry[] {
  if (!isRecord(document) || document.schemaVersion !== 1 || !Array.isArray(document.releases)) {
    throw new ReleaseFeedError('Invalid releases feed');
  }
  return document.releases.map(readEntry);
}

export interface FeedReaderPorts {
  fetch: typeof fetch;
  clock: Clock;
  feedUrl: () => string;
  /** Writes a failed load to the application log. */
  log: (error: unknown) => Promise<void>;
}

/** GETs the feed past the browser cache, giving up after 30 s. */
export async function fetchReleaseFeed(ports: Pick<FeedReaderPorts, 'fetch' | 'clock' | 'feedUrl'>): Promise<ReleaseEntry[]> {
  const controller = new AbortController();
  const timer = ports.clock.setTimeout(
    () => controller.abort(new Error(`Releases feed request timed out after ${FEED_TIMEOUT_MS} ms`)),
    FEED_TIMEOUT_MS
  );
  try {
    const response = await ports.fetch(ports.feedUrl(), { cache: 'no-store', signal: controller.signal });
    if (!response.ok) throw new ReleaseFeedError(`Releases feed request failed (${response.status})`);
    return parseReleaseFeed(await response.json());
  } finally {
    ports.clock.clearTimeout(timer);
  }
}

export interface ReleaseFeedReader {
  /** Page 1 and on, ten releases each; with force both caches are emptied first. */
  loadReleasePage(page?: number, force?: boolean): Promise<ReleasePage>;
}

export function createReleaseFeedReader(ports: FeedReaderPorts): ReleaseFeedReader {
  let feed: Promise<ReleaseEntry[]> | null = null;
  const pages = new Map<number, Promise<ReleasePage>>();

  function loadFeed(): Promise<ReleaseEntry[]> {
    if (feed) return feed;
    const pending = fetchReleaseFeed(ports);
    feed = pending;
    pending.catch(() => {
      if (feed === pending) feed = null;
    });
    return pending;
  }

  async function onePage(page: number): Promise<ReleasePage> {
    const releases = await loadFeed();
    const start = (Math.max(page, 1) - 1) * RELEASES_PER_PAGE;
    return {
      releases: releases.slice(start, start + RELEASES_PER_PAGE),
      hasMore: start + RELEASES_PER_PAGE < releases.length
    };
  }

  function loadReleasePage(page = 1, force = false): Promise<ReleasePage> {
    if (force) {
      feed = null;
      pages.clear();
    }
    const cached = pages.get(page);
    if (cached) return cached;
    const pending: Promise<ReleasePage> = onePage(page).catch(async (error: unknown) => {
      await ports.log(error);
      if (pages.get(page) === pending) pages.delete(page);
      throw error;
    });
    pages.set(page, pending);
    return pending;
  }

  return { loadReleasePage };
}
