/**
 * Test data for the mock bridge: clip records and a "query_history" answer that pages a fixed
 * list the way the back end does (newest first as given, pages from 1, an empty page past the end).
 */
import type { ClipSummary, ContentType, HistoryPage } from '../../../src/lib/ipc/types';
import { DEFAULT_PAGE_SIZE } from '../../../src/lib/ipc/history-request';
import type { MockResponder } from './mock';

/** A clip summary with plausible fields; overrides replace any of them. */
export function sampleClip(id: string, overrides: Partial<ClipSummary> = {}): ClipSummary {
  const contentType: ContentType = overrides.content_type ?? 'text';
  return {
    id,
    is_favorite: false,
    content_type: contentType,
    preview: `Clip ${id}`,
    source_app: null,
    created_at: '2026-12-17T09:00:00.000Z',
    last_used_at: '2026-12-17T09:00:00.000Z',
    byte_size: 12,
    metadata: {},
    ...overrides
  };
}

/** n text clips with the ids "c1" … "cn". */
export function sampleClips(n: number): ClipSummary[] {
  return Array.from({ length: n }, (_, index) => sampleClip(`c${index + 1}`));
}

/** The page of clips that a request for page (size pageSize) gets. */
export function pageOf(clips: readonly ClipSummary[], page: number, pageSize: number): HistoryPage {
  const totalPages = Math.ceil(clips.length / pageSize);
  const start = (page - 1) * pageSize;
  return {
    items: page >= 1 ? clips.slice(start, start + pageSize) : [],
    page,
    page_size: pageSize,
    total: clips.length,
    total_pages: totalPages
  };
}

/** Answers "query_history" from clips (read at each call, so a test may change the list). */
export function pagedHistory(clips: () => readonly ClipSummary[]): MockResponder {
  return (args) => {
    const request = (args.request ?? {}) as { page?: number; page_size?: number };
    return { ok: pageOf(clips(), request.page ?? 1, request.page_size ?? DEFAULT_PAGE_SIZE) };
  };
}
