/**
 * What the main page controller needs from the history store, the asset cache, the facet loader,
 * the back end and the page's elements. The controller sees only these shapes, so its rules can
 * be tested with small fakes and the real modules plugged in by the page component.
 */
import type {
  ClipDetail,
  ClipSummary,
  HistoryFilters,
  HistoryPage,
  MainPanelRequest,
  OnboardingState,
  PasteOutcome,
  PreviewCapability,
  PreviewOutcome,
  RuntimeMode,
  Settings
} from '$lib/ipc';

/** The history store: page, query, filters, selection and the selected clip's detail. */
export interface HistoryStorePort {
  /** Writable: a show that asks for more than a plain one puts back the page it replaced. */
  page: HistoryPage;
  query: string;
  filters: HistoryFilters;
  /** Writable: a reveal or an un-star sets the selection that the next refresh keeps. */
  selectedId: string | null;
  readonly detail: ClipDetail | null;
  readonly loading: boolean;
  readonly errorReason: unknown;
  readonly detailPending: boolean;
  /** Loads a page; resolves false when a newer refresh overtook it. */
  refresh(page?: number, selectFirst?: boolean): Promise<boolean>;
  select(id: string | null): Promise<void>;
  /** Deletes the selected clip and refreshes; rejects with the delete's error, nothing changed. */
  deleteSelected(): Promise<void>;
  clearCaches(): void;
  clearFilters(): void;
  evict(id: string): void;
  /** Shows the page fetched ahead for the current conditions at once; false when there is none. */
  showAhead(page: number, selectFirst?: boolean): boolean;
  /** Fetches a page (and the detail of the row it would select) before it is asked for. */
  fetchAhead(query: string, filters: HistoryFilters, page: number, selectFirst?: boolean): Promise<void>;
  hasAhead(query: string, filters: HistoryFilters, page: number): boolean;
  /** Drops the pages fetched ahead (the history changed). */
  forgetAhead(): void;
}

/** The asset cache: images, file previews, thumbnails and source icons as data URLs. */
export interface AssetCachePort {
  readonly assetUrl: string | null;
  readonly fileAccessDenied: boolean;
  readonly sourceIconUrl: string | null;
  readonly thumbnailUrls: Record<string, string>;
  readonly fileThumbnailUrls: (string | null)[];
  readonly fileByteSizes: (number | null | undefined)[];
  readonly fileDirectories: boolean[];
  resetSelection(): void;
  resetPage(): void;
  /** Rejects only when the full image of a current image clip failed. */
  loadSelection(clipId: string, detail: ClipDetail, loadFiles: boolean): Promise<void>;
  loadFile(clipId: string, index: number): Promise<void>;
  loadPageThumbnails(rows: ClipSummary[]): Promise<void>;
  prefetchAdjacentImages(rows: ClipSummary[], clipId: string): Promise<void>;
  evict(clipId: string): void;
  clear(): void;
}

/** Search, facet and scope operations around the store (debounced search, scope memory). */
export interface SearchPort {
  /** One page load and one facet load 120 ms after the last call. */
  scheduleSearch(): void;
  /** Loads the facets for the store's query and filters; failures keep the previous facets. */
  loadFacets(sourceQuery?: string): Promise<void>;
  /** Shows the source search text at once and loads the facets 120 ms after the last call. */
  scheduleFacets(text: string): void;
  /** Empties the source search and drops its pending load. */
  clearSourceSearch(): void;
  /** Closes the filter popover and empties the source search. */
  closeFilters(): void;
  /** Saves the scope left, restores the one entered and reloads through the page. */
  switchScope(favoritesOnly: boolean): Promise<void>;
  forgetScopes(): void;
  dispose(): void;
}

/** The commands the page runs itself (the stores run the history and asset commands). */
export interface PageCommands {
  getSettings(): Promise<Settings>;
  getPreviewCapability(): Promise<PreviewCapability>;
  getRuntimeMode(): Promise<RuntimeMode>;
  getOnboardingState(): Promise<OnboardingState>;
  getClipPage(id: string): Promise<number>;
  pasteClip(id: string, plainText: boolean): Promise<PasteOutcome>;
  copyClip(id: string, plainText: boolean): Promise<boolean>;
  previewClip(id: string, index: number): Promise<PreviewOutcome>;
  openClipLink(id: string, originOnly: boolean): Promise<unknown>;
  setClipFavorite(id: string, favorite: boolean): Promise<unknown>;
  hidePanel(): Promise<unknown>;
  openFilePreviewSettings(): Promise<unknown>;
  enterDemoMode(): Promise<RuntimeMode>;
  exitDemoMode(): Promise<RuntimeMode>;
  quitApp(): Promise<unknown>;
}

/** The page's elements and frame timing, as the controller drives them. */
export interface PageUi {
  focusList(): void;
  focusSearch(): void;
  turnPage(delta: number): void;
  /** Drops a page the scrubber asked for but the page did not show. */
  resetScrubber(): void;
  /** Resolves after the next render of the page. */
  tick(): Promise<void>;
  /** Runs the callback on the next animation frame. */
  nextFrame(callback: () => void): void;
  documentHasFocus(): boolean;
  activeElement(): HTMLElement | null;
  blurActiveElement(): void;
}

/** Reads and removes a local-storage key once. */
export type TakeStoredValue = (key: string) => string | null;

export type { MainPanelRequest };
