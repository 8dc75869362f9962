/**
 * The main page's history data: the page on screen, the query and filters that produced it, the
 * selection and the selected clip's detail. Loads may overlap; a refresh and a select counter
 * mark the newest request, and an older answer changes nothing (not even the loading flag).
 */
import { DEFAULT_PAGE_SIZE, deleteClip, getClip, queryHistory } from '$lib/ipc';
import type { ClipDetail, ContentType, HistoryFilters, HistoryPage } from '$lib/ipc';

export type TimeRange = 'any' | 'day' | 'week' | 'month';

/** The store's filters; favorites_only is set (true) only in the favourites scope. */
export interface StoreFilters {
  content_type: ContentType | null;
  source_id: string | null;
  time_range: TimeRange;
  favorites_only?: boolean;
}

/** The three commands the store runs; the page may hand in others (tests do). */
export interface HistoryCommands {
  queryHistory(query: string, page: number, filters: HistoryFilters): Promise<HistoryPage>;
  getClip(id: string): Promise<ClipDetail>;
  deleteClip(id: string): Promise<unknown>;
}

export const defaultHistoryCommands: HistoryCommands = {
  queryHistory: (query, page, filters) => queryHistory(query, page, filters),
  getClip: (id) => getClip(id),
  deleteClip: (id) => deleteClip(id)
};

/** An empty page carrying a page number (the start state, and the state after a failed load). */
export function emptyHistoryPage(page = 1): HistoryPage {
  return { items: [], page, page_size: DEFAULT_PAGE_SIZE, total: 0, total_pages: 0 };
}

export function defaultFilters(favoritesOnly = false): StoreFilters {
  return favoritesOnly
    ? { content_type: null, source_id: null, time_range: 'any', favorites_only: true }
    : { content_type: null, source_id: null, time_range: 'any' };
}

/** 0 to 3: a content type, a source and a time range other than "any"; the scope is not a filter. */
export function activeFilterCount(filters: StoreFilters): number {
  return (filters.content_type ? 1 : 0) + (filters.source_id ? 1 : 0) + (filters.time_range !== 'any' ? 1 : 0);
}

/** How many pages fetched ahead the store keeps (the neighbours of the page shown, a show's page). */
const AHEAD_LIMIT = 6;

/** The key of a page request: the query, the filters and the page number. */
function requestKey(query: string, filters: HistoryFilters, page: number): string {
  return JSON.stringify([query, page, filters.favorites_only === true, filters.content_type ?? null, filters.source_id ?? null, filters.time_range ?? 'any']);
}

export class HistoryStore {
  page = $state<HistoryPage>(emptyHistoryPage());
  query = $state('');
  filters = $state<StoreFilters>(defaultFilters());
  selectedId = $state<string | null>(null);
  detail = $state<ClipDetail | null>(null);
  loading = $state(true);
  /** The failed command's error value (not a text); the page shows errorText of it. */
  errorReason = $state<unknown>(null);
  detailPending = $state(false);

  // Unbounded: a page holds ten clips, and the page empties it on the events that invalidate it.
  #details = new Map<string, ClipDetail>();
  #refreshNumber = 0;
  #selectNumber = 0;
  // Pages fetched before they are asked for (the neighbours of the page shown, the page a show
  // opens with), shown at once when asked for while their own request runs. Any change of the
  // history drops them; the generation keeps an answer that was on its way from coming back.
  #ahead = new Map<string, HistoryPage>();
  #aheadGeneration = 0;

  constructor(private readonly commands: HistoryCommands = defaultHistoryCommands) {}

  get favoritesOnly(): boolean {
    return this.filters.favorites_only === true;
  }

  /**
   * Loads page (the current one by default) and selects a row on it: the selected clip when it is
   * there and selectFirst is false, else the first row. Resolves true when this is still the
   * newest refresh at its end; a superseded refresh leaves everything to the newer one.
   */
  async refresh(page: number = this.page.page, selectFirst = false): Promise<boolean> {
    const number = ++this.#refreshNumber;
    const current = () => number === this.#refreshNumber;
    this.loading = true;
    this.errorReason = null;
    try {
      let answer = await this.#query(page);
      if (!current()) return false;
      // A page past the end (the history shrank) falls back to the last page, once.
      if (answer.items.length === 0 && page > 1 && answer.total_pages < page) {
        answer = await this.#query(Math.max(1, answer.total_pages));
        if (!current()) return false;
      }
      this.page = answer;
      const row = this.#rowToSelect(answer, selectFirst);
      await this.select(row?.id ?? null);
    } catch (error) {
      if (!current()) return false;
      this.errorReason = error;
      this.page = emptyHistoryPage(page);
      await this.select(null);
    }
    if (current()) this.loading = false;
    return current();
  }

  /**
   * Shows at once the page fetched ahead for the current query and filters, when there is one,
   * with its row selected as refresh selects it; the loading flag stays as it is. True when it
   * showed one. The caller refreshes the same page right after, which confirms it.
   */
  showAhead(page: number, selectFirst = false): boolean {
    const answer = this.#ahead.get(requestKey(this.query, this.filters, page));
    if (!answer) return false;
    this.page = answer;
    void this.select(this.#rowToSelect(answer, selectFirst)?.id ?? null);
    return true;
  }

  /**
   * Fetches a page before it is asked for, with the detail of its first row (or of the selected
   * clip, when selectFirst is false and it is on that page): a later refresh or showAhead of the
   * same request shows it at once. A failure is dropped; the refresh asks again.
   */
  async fetchAhead(query: string, filters: HistoryFilters, page: number, selectFirst = true): Promise<void> {
    const generation = this.#aheadGeneration;
    try {
      const answer = await this.commands.queryHistory(query, page, { ...filters });
      if (generation !== this.#aheadGeneration) return;
      const key = requestKey(query, filters, page);
      this.#ahead.delete(key);
      this.#ahead.set(key, answer);
      while (this.#ahead.size > AHEAD_LIMIT) this.#ahead.delete(this.#ahead.keys().next().value as string);
      const row = this.#rowToSelect(answer, selectFirst);
      if (row && !this.#details.has(row.id)) {
        const detail = await this.commands.getClip(row.id);
        if (generation === this.#aheadGeneration) this.#details.set(row.id, detail);
      }
    } catch {
      // Fetched again when it is asked for.
    }
  }

  /** A page for this request was fetched ahead and is still current. */
  hasAhead(query: string, filters: HistoryFilters, page: number): boolean {
    return this.#ahead.has(requestKey(query, filters, page));
  }

  /** The history changed: pages fetched ahead are out of date. */
  forgetAhead(): void {
    this.#aheadGeneration += 1;
    this.#ahead.clear();
  }

  /** Selects a clip (or none) and loads its detail, from the cache when it holds it. */
  async select(id: string | null): Promise<void> {
    const number = ++this.#selectNumber;
    const current = () => number === this.#selectNumber;
    this.selectedId = id;
    this.detail = null;
    this.detailPending = id !== null;
    if (id !== null) {
      try {
        let detail = this.#details.get(id);
        if (!detail) {
          detail = await this.commands.getClip(id);
          this.#details.set(id, detail);
        }
        if (current()) {
          this.detail = detail;
          this.errorReason = null;
        }
      } catch (error) {
        if (current()) this.errorReason = error;
      }
    }
    if (current()) this.detailPending = false;
  }

  /**
   * Deletes the selected clip, selects its neighbour (the next row, else the previous one) and
   * reloads; the only row of a page above 1 reloads the page before. A failed delete rejects
   * with the command's error and changes nothing.
   */
  async deleteSelected(): Promise<void> {
    const id = this.selectedId;
    if (id === null) return;
    const rows = this.page.items;
    const index = rows.findIndex((row) => row.id === id);
    const next = index >= 0 ? (rows[index + 1]?.id ?? rows[index - 1]?.id ?? null) : null;
    const onlyRow = rows.length === 1 && index === 0;
    const page = onlyRow && this.page.page > 1 ? this.page.page - 1 : this.page.page;
    await this.commands.deleteClip(id);
    this.#details.delete(id);
    this.forgetAhead();
    this.selectedId = next;
    await this.refresh(page);
  }

  clearCaches(): void {
    this.#details.clear();
    this.forgetAhead();
  }

  /** Resets content type, source and time range; the favourites scope stays. */
  clearFilters(): void {
    this.filters = { ...defaultFilters(this.favoritesOnly) };
  }

  /** A clip changed (starred, deleted): its detail and the pages fetched ahead are out of date. */
  evict(id: string): void {
    this.#details.delete(id);
    this.forgetAhead();
  }

  /**
   * The row a refresh selects on answer: the selected clip when it is there and selectFirst is
   * false, else the first row. Its cached detail is dropped when the clip was used again or
   * re-starred since it was cached.
   */
  #rowToSelect(answer: HistoryPage, selectFirst: boolean): HistoryPage['items'][number] | undefined {
    const keep = !selectFirst && this.selectedId !== null && answer.items.some((row) => row.id === this.selectedId);
    const row = keep ? answer.items.find((item) => item.id === this.selectedId) : answer.items[0];
    if (row) {
      const cached = this.#details.get(row.id);
      if (cached && (cached.last_used_at !== row.last_used_at || cached.is_favorite !== row.is_favorite)) {
        this.#details.delete(row.id);
      }
    }
    return row;
  }

  #query(page: number): Promise<HistoryPage> {
    // A plain copy: the filters are a reactive proxy, which the bridge must not see.
    return this.commands.queryHistory(this.query, page, $state.snapshot(this.filters));
  }
}
