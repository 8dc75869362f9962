/**
 * The load and selection logic of the version history: pages of releases from an injected
 * loader, the newest load winning, the selection kept across loads, and the list's keys.
 */
import { translate } from '$lib/i18n';
import type { ReleaseEntry, ReleasePage } from './feed';

export type ReleaseLoader = (page: number, force: boolean) => Promise<ReleasePage>;

/** Height of one option; the page keys move by as many as the visible list holds. */
export const OPTION_HEIGHT = 36;
/** Scrolling to within this distance of the list's end loads the next page. */
export const LOAD_MORE_DISTANCE = 72;

const MOVES_TOWARD_END = new Set(['End', 'ArrowDown', 'PageDown']);

function bareVersion(version: string): string {
  return version.replace(/^[vV]/, '');
}

export class ReleaseHistoryState {
  releases = $state<ReleaseEntry[]>([]);
  selected = $state<ReleaseEntry | null>(null);
  loading = $state(false);
  /** The user text of the last failed load, or empty. */
  error = $state('');
  /** The last page loaded successfully. */
  page = $state(0);
  /** The page of the last load started. */
  requestedPage = $state(1);
  hasMore = $state(false);

  #ticket = 0;
  #updateVersion: string | null = null;
  readonly #loader: ReleaseLoader;

  constructor(loader: ReleaseLoader, updateVersion: string | null = null) {
    this.#loader = loader;
    this.#updateVersion = updateVersion;
  }

  /** Loads a page; page 1 replaces the list, a later page appends what is not listed yet. */
  async load(page = 1, force = false): Promise<void> {
    const ticket = ++this.#ticket;
    this.loading = true;
    this.error = '';
    this.requestedPage = page;
    try {
      const result = await this.#loader(page, force);
      if (ticket !== this.#ticket) return;
      const previous = this.selected?.version ?? null;
      if (page === 1) {
        this.releases = result.releases;
      } else {
        const listed = new Set(this.releases.map((entry) => entry.version));
        this.releases = [...this.releases, ...result.releases.filter((entry) => !listed.has(entry.version))];
      }
      this.page = page;
      this.hasMore = result.hasMore;
      this.selected = this.#find(previous) ?? this.#matchUpdate() ?? this.releases[0] ?? null;
    } catch {
      // The reader logged the failure; every cause shows the same text.
      if (ticket === this.#ticket) this.error = translate('settings.releaseUnavailable');
    } finally {
      if (ticket === this.#ticket) this.loading = false;
    }
  }

  /** The next page, when one exists and nothing is loading or failed. */
  loadMore(): Promise<void> {
    if (this.loading || !this.hasMore || this.error !== '') return Promise.resolve();
    return this.load(this.page + 1, false);
  }

  /** Repeats the last requested page (fresh from the network when it is page 1). */
  retry(): Promise<void> {
    return this.load(this.requestedPage, this.requestedPage === 1);
  }

  /** Called with the list's scroll metrics; near the end, loads more. */
  scrolled(scrollHeight: number, scrollTop: number, clientHeight: number): Promise<void> {
    return scrollHeight - scrollTop - clientHeight < LOAD_MORE_DISTANCE ? this.loadMore() : Promise.resolve();
  }

  /** The update controller's offered version; its release, if listed, becomes selected. */
  setUpdateVersion(version: string | null): void {
    this.#updateVersion = version;
    const match = this.#matchUpdate();
    if (match) this.selected = match;
  }

  select(entry: ReleaseEntry): void {
    this.selected = entry;
  }

  /**
   * A list key: selects the release it moves to and returns its index, or null for a key the
   * list leaves alone. visibleHeight is the list's scroll area height (null when unknown).
   */
  move(key: string, visibleHeight: number | null): number | null {
    const count = this.releases.length;
    if (count === 0) return null;
    const pageSize = Math.max(1, Math.floor((visibleHeight || OPTION_HEIGHT) / OPTION_HEIGHT));
    const from = Math.max(0, this.selected ? this.releases.findIndex((entry) => entry.version === this.selected?.version) : 0);
    const targets: Record<string, number> = {
      ArrowDown: from + 1,
      ArrowUp: from - 1,
      PageDown: from + pageSize,
      PageUp: from - pageSize,
      Home: 0,
      End: count - 1
    };
    if (!Object.hasOwn(targets, key)) return null;
    const target = targets[key];
    if (MOVES_TOWARD_END.has(key) && target >= count - 1) void this.loadMore();
    const index = Math.min(count - 1, Math.max(0, target));
    this.selected = this.releases[index];
    return index;
  }

  /** The component is gone: a running load changes nothing any more. */
  dispose(): void {
    this.#ticket += 1;
  }

  #find(version: string | null): ReleaseEntry | null {
    if (version === null) return null;
    return this.releases.find((entry) => entry.version === version) ?? null;
  }

  #matchUpdate(): ReleaseEntry | null {
    if (!this.#updateVersion) return null;
    const wanted = bareVersion(this.#updateVersion);
    return this.releases.find((entry) => bareVersion(entry.version) === wanted) ?? null;
  }
}
