import type { HistoryFilters } from '$lib/ipc';

/** Active filters: a content type, a source, a time range other than "any" (0 to 3). */
export function activeFilterCount(filters: HistoryFilters): number {
  let count = 0;
  if (filters.content_type) count += 1;
  if (filters.source_id) count += 1;
  if ((filters.time_range ?? 'any') !== 'any') count += 1;
  return count;
}
