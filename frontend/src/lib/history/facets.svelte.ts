/**
 * The filter facets the main page shows in its filter popover: counts by content type and the
 * source applications, for the current query and filters. Only the newest request applies.
 */
import { getHistoryFacets } from '$lib/ipc';
import type { ContentType, HistoryFacets, HistoryFilters, HistorySourceOption } from '$lib/ipc';

export type FacetLoader = (query: string, filters: HistoryFilters, sourceQuery: string) => Promise<HistoryFacets>;

export const defaultFacetLoader: FacetLoader = (query, filters, sourceQuery) => getHistoryFacets(query, filters, sourceQuery);

/** Most source options the popover lists. */
export const MAX_SOURCE_OPTIONS = 20;

/**
 * The answer's sources, with the chosen source put in front when the answer lacks it (its name
 * may no longer match the source search), cut to MAX_SOURCE_OPTIONS.
 */
export function sourcesWithChosen(answer: HistorySourceOption[], chosen: HistorySourceOption | undefined): HistorySourceOption[] {
  const list = chosen && !answer.some((option) => option.id === chosen.id) ? [chosen, ...answer] : answer;
  return list.slice(0, MAX_SOURCE_OPTIONS);
}

export class HistoryFacetState {
  typeTotal = $state(0);
  typeCounts = $state<Partial<Record<ContentType, number>>>({});
  sources = $state<HistorySourceOption[]>([]);
  /** The source search text: shown by the field and sent as the source query. */
  sourceQuery = $state('');

  #number = 0;

  constructor(private readonly loader: FacetLoader = defaultFacetLoader) {}

  /** Loads the facets; a failure keeps the previous ones, a superseded answer is dropped. */
  async load(query: string, filters: HistoryFilters, sourceQuery: string): Promise<void> {
    const number = ++this.#number;
    this.sourceQuery = sourceQuery;
    const chosenId = filters.source_id ?? null;
    const chosen = chosenId === null ? undefined : this.sources.find((option) => option.id === chosenId);
    const snapshot = chosen ? { ...chosen } : undefined;
    let answer: HistoryFacets;
    try {
      answer = await this.loader(query, filters, sourceQuery);
    } catch {
      return;
    }
    if (number !== this.#number) return;
    this.typeTotal = answer.type_total;
    this.typeCounts = answer.type_counts ?? {};
    this.sources = sourcesWithChosen(answer.sources ?? [], snapshot);
  }
}
