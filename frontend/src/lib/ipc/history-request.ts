import type { HistoryFilters, HistoryQuery } from './types';

const DAY_MS = 86_400_000;

const TIME_RANGE_DAYS: Record<string, number> = { day: 1, week: 7, month: 30 };

/** Rows of a history page: the main list, and the clip pages the back end counts in (get_clip_page). */
export const DEFAULT_PAGE_SIZE = 10;

/**
 * The "request" record of "query_history" and "get_history_facets". "since" is taken from `now`
 * (the moment the request is built) for the time ranges "day", "week" and "month"; any other or
 * missing range means no time condition.
 */
export function buildHistoryRequest(
  query = '',
  page = 1,
  filters: HistoryFilters = {},
  pageSize: number = DEFAULT_PAGE_SIZE,
  now: Date = new Date()
): HistoryQuery {
  const range = filters.time_range;
  // Own keys only: a range such as "constructor" must not pick up an inherited property.
  const days = range && Object.hasOwn(TIME_RANGE_DAYS, range) ? TIME_RANGE_DAYS[range] : undefined;
  return {
    query,
    page,
    page_size: pageSize,
    favorites_only: filters.favorites_only ?? false,
    content_type: filters.content_type ?? null,
    source_id: filters.source_id ?? null,
    since: days === undefined ? null : new Date(now.getTime() - days * DAY_MS).toISOString()
  };
}
