/**
 * The main page's search, facet and scope operations around the history store: the 120 ms search
 * and source-search debouncers, facet loading and the memory of each scope (all history,
 * favourites). Reloading a page is the page's own operation and is handed in.
 */
import { Debouncer } from '$lib/time/debouncer';
import { systemClock, type Clock } from '$lib/time/clock';
import type { HistoryFacetState } from './facets.svelte';
import { defaultFilters, type HistoryStore, type StoreFilters } from './store.svelte';

/** Quiet time after the last keystroke before a search or source search runs. */
export const SEARCH_DELAY_MS = 120;

/** What a scope looked like when it was left. */
export interface ScopeState {
  page: number;
  selectedId: string | null;
  query: string;
  filters: StoreFilters;
}

export interface HistorySearchDeps {
  store: HistoryStore;
  facets: HistoryFacetState;
  /** The page's reload (store refresh plus its assets and messages). */
  reloadPage(page: number): unknown;
  /** Closes the filter popover, when the page has one open. */
  closeFilterPopover?(): void;
  clock?: Clock;
}

export class HistorySearch {
  readonly #deps: HistorySearchDeps;
  readonly #search: Debouncer;
  readonly #source: Debouncer;
  readonly #scopes = new Map<boolean, ScopeState>();

  constructor(deps: HistorySearchDeps) {
    this.#deps = deps;
    const clock = deps.clock ?? systemClock;
    this.#search = new Debouncer(SEARCH_DELAY_MS, clock);
    this.#source = new Debouncer(SEARCH_DELAY_MS, clock);
  }

  /** Each input or submit of the search field: page 1 and the facets, 120 ms after the last one. */
  scheduleSearch(): void {
    this.#search.schedule(() => {
      void this.#deps.reloadPage(1);
      void this.loadFacets();
    });
  }

  /** Loads the facets for the store's query and filters and the given source search. */
  loadFacets(sourceQuery: string = this.#deps.facets.sourceQuery): Promise<void> {
    const { store, facets } = this.#deps;
    return facets.load(store.query, $state.snapshot(store.filters), sourceQuery);
  }

  /** Each input in the source search field: the field shows it now, the facets follow 120 ms later. */
  scheduleFacets(text: string): void {
    this.#deps.facets.sourceQuery = text;
    this.#source.schedule(() => void this.loadFacets(text));
  }

  /**
   * Empties the source search. A source search still waiting is dropped with it, so it cannot
   * bring the old text back when its timer fires.
   */
  clearSourceSearch(): void {
    this.#source.cancel();
    this.#deps.facets.sourceQuery = '';
  }

  /** Closes the filter popover and empties the source search. */
  closeFilters(): void {
    this.#deps.closeFilterPopover?.();
    this.clearSourceSearch();
  }

  /**
   * Switches between all history and favourites, remembering the scope left and restoring the
   * one entered (a scope never visited starts empty on page 1).
   */
  async switchScope(favoritesOnly: boolean): Promise<void> {
    const { store } = this.#deps;
    if (store.favoritesOnly === favoritesOnly) return;
    this.#scopes.set(store.favoritesOnly, {
      page: store.page.page,
      selectedId: store.selectedId,
      query: store.query,
      filters: $state.snapshot(store.filters)
    });
    const saved = this.#scopes.get(favoritesOnly);
    store.filters = saved ? { ...saved.filters } : defaultFilters(favoritesOnly);
    store.query = saved?.query ?? '';
    store.selectedId = saved?.selectedId ?? null;
    this.#search.cancel();
    this.closeFilters();
    await Promise.all([this.#deps.reloadPage(saved?.page ?? 1), this.loadFacets()]);
  }

  /** Forgets both scopes' memory (the runtime switch). */
  forgetScopes(): void {
    this.#scopes.clear();
  }

  /** Cancels both timers (the page unmounts). */
  dispose(): void {
    this.#search.cancel();
    this.#source.cancel();
  }
}
