/**
 * The main panel's page state and operations: which view fills the panel, where the keyboard
 * works, and every user action on the selected clip. The page component renders this state and
 * forwards events; the history store, asset cache and facets hold the data.
 *
 * Invariants kept here:
 * - `assetsFor` names the clip whose preview assets are loaded; whenever the store's selection
 *   differs from it after a refresh, the selection assets and the file index are reset, however
 *   the selection was set (a click, a reveal, an un-star, a scope switch).
 * - After every page reload that took effect the scrubber is reset, the page's thumbnails are
 *   loaded when it has rows, and a store error becomes the status message.
 */
import { errorText, pasteOutcomeText, type ClipDetail, type HistoryFilters, type HistoryPage, type OnboardingState, type PreviewCapability, type RuntimeMode } from '$lib/ipc';
import { clipFiles } from '$lib/clips';
import type { ListAction, Mode, View, WindowAction } from './keys';
import { overlayMode } from './keys';
import type { AssetCachePort, HistoryStorePort, MainPanelRequest, PageCommands, PageUi, SearchPort, TakeStoredValue } from './ports';

export type GuideMode = 'first_run' | 'quick_start';
export type SettingsTab = 'general' | 'permissions' | 'updates' | 'about';

import { PERMISSION_RESTART_KEY } from '$lib/permissions/rows.svelte';

export { PERMISSION_RESTART_KEY };

const PLAIN_SHOW: MainPanelRequest = { selectedId: null, settings: false, permissionGuide: false };

/** A show of the panel that asks for nothing but the history. */
function isPlainShow(request: MainPanelRequest): boolean {
  return !request.permissionGuide && !request.settings && !request.selectedId;
}

const UNAVAILABLE_CAPABILITY: PreviewCapability = { provider: 'unavailable', reason: 'detection_failed', version: null };

export interface ControllerDeps {
  store: HistoryStorePort;
  assets: AssetCachePort;
  search: SearchPort;
  commands: PageCommands;
  takeStoredValue: TakeStoredValue;
}

export class MainPageController {
  view = $state<View>('loading');
  mode = $state<Mode>('browse');
  restoreBrowsePosition = $state(false);
  preserveSearchConditions = $state(false);
  trimWhitespace = $state(false);
  previewCapability = $state<PreviewCapability>(UNAVAILABLE_CAPABILITY);
  runtimeMode = $state<RuntimeMode>('real');
  onboardingState = $state<OnboardingState | null>(null);
  guideMode = $state<GuideMode>('first_run');
  settingsTab = $state<SettingsTab>('general');
  focusPermission = $state(false);
  statusMessage = $state('');
  permissionRecovery = $state(false);
  actionMenuOpen = $state(false);
  appMenuOpen = $state(false);
  deletePending = $state(false);
  deleting = $state(false);
  deleteError = $state('');
  rowReorderMotion = $state(false);
  fileIndex = $state(0);
  favoritePending = $state(false);

  // Not reactive.
  nativePreviewOpen = false;
  private crossingPage = false;
  private restoreFocusTarget: HTMLElement | null = null;
  /** The last delete succeeded: the confirmation's focus return goes to the list. */
  private deleted = false;
  private assetsFor: string | null = null;
  private ui: PageUi | null = null;
  /** The panel is hidden (the page is not visible). */
  private hidden = false;
  /** The last show painted at once a page fetched while the panel was hidden. */
  shownAhead = false;
  /**
   * What the page showed before it painted a plain show's page on becoming visible, before the
   * show's event said what it asks for; put back when the show asks for something else.
   */
  private speculation: { query: string; filters: HistoryFilters; page: HistoryPage; selectedId: string | null } | null = null;

  readonly store: HistoryStorePort;
  readonly assets: AssetCachePort;
  readonly search: SearchPort;
  private readonly commands: PageCommands;
  private readonly takeStoredValue: TakeStoredValue;

  constructor(deps: ControllerDeps) {
    this.store = deps.store;
    this.assets = deps.assets;
    this.search = deps.search;
    this.commands = deps.commands;
    this.takeStoredValue = deps.takeStoredValue;
  }

  /** Connects the page's elements; operations that move the focus need them. */
  attach(ui: PageUi): void {
    this.ui = ui;
  }

  /** Cancels the timers; the page is going away. */
  dispose(): void {
    this.search.dispose();
  }

  get favoritesOnly(): boolean {
    return this.store.filters.favorites_only === true;
  }

  /** The selected clip's detail, when it is the detail of the selection. */
  get detail(): ClipDetail | null {
    const detail = this.store.detail;
    return detail && detail.id === this.store.selectedId ? detail : null;
  }

  get selectedRow() {
    return this.store.page.items.find((row) => row.id === this.store.selectedId) ?? null;
  }

  /** A search condition is set: a query, a content type, a source or a time range. */
  get hasSearchConditions(): boolean {
    const filters = this.store.filters;
    return (
      this.store.query !== '' ||
      !!filters.content_type ||
      !!filters.source_id ||
      (filters.time_range ?? 'any') !== 'any'
    );
  }

  private get uiPort(): PageUi {
    if (!this.ui) throw new Error('main page controller used before the page attached its elements');
    return this.ui;
  }

  // Page operations.

  /** A return to the list is on its way (returnToBrowse): the list takes the keys pressed meanwhile. */
  focusReturnPending = false;

  returnToBrowse(focus = true): void {
    this.mode = 'browse';
    if (!focus) return;
    this.focusReturnPending = true;
    // A user who went on to the search field or a menu within that frame keeps it.
    this.uiPort.nextFrame(() => {
      this.focusReturnPending = false;
      if (this.mode === 'browse') this.uiPort.focusList();
    });
  }

  /**
   * The end of a load the page began itself (its start, a show): back to the list, unless the user
   * has gone on to the search field or a menu meanwhile; what they type there stays there.
   */
  private returnAfterLoad(): void {
    if (this.mode === 'browse') this.returnToBrowse();
  }

  /** A plain show's start: menus closed, the list in browse mode with the keyboard. */
  private takeList(): void {
    this.search.closeFilters();
    this.actionMenuOpen = false;
    this.appMenuOpen = false;
    this.mode = 'browse';
    this.uiPort.focusList();
  }

  recomputeMode(): void {
    this.mode = overlayMode(this.deletePending, this.actionMenuOpen, this.appMenuOpen);
  }

  /** Resets the preview assets when the selection is no longer the clip they belong to. */
  private syncSelectionAssets(): void {
    if (this.store.selectedId === this.assetsFor) return;
    this.assets.resetSelection();
    this.fileIndex = 0;
    this.assetsFor = this.store.selectedId;
  }

  /** What follows every refresh that took effect, including the one a delete runs. */
  private afterRefresh(): void {
    this.syncSelectionAssets();
    this.uiPort.resetScrubber();
    if (this.store.errorReason) this.statusMessage = errorText(this.store.errorReason);
    const rows = this.store.page.items;
    if (rows.length > 0) void this.assets.loadPageThumbnails(rows);
  }

  async reloadPage(page: number = this.store.page.page, selectFirst = false): Promise<boolean> {
    this.statusMessage = '';
    this.permissionRecovery = false;
    this.assets.resetPage();
    const applied = await this.store.refresh(page, selectFirst);
    if (!applied) return false;
    this.afterRefresh();
    void this.loadSelectionAssets(false);
    if (!this.store.errorReason) this.fetchNeighbours();
    return true;
  }

  /** Fetches the pages before and after the one shown, so that a turn to either paints at once. */
  private fetchNeighbours(): void {
    const { page, total_pages: totalPages } = this.store.page;
    const query = this.store.query;
    const filters: HistoryFilters = $state.snapshot(this.store.filters);
    for (const next of [page + 1, page - 1]) {
      if (next < 1 || next > totalPages || this.store.hasAhead(query, filters, next)) continue;
      void this.store.fetchAhead(query, filters, next, false);
    }
  }

  /**
   * Shows at once the page fetched ahead for this page and the current conditions, when there is
   * one, with the selection and its assets as a reload leaves them; true when it did. A reload of
   * the same page follows it.
   */
  private showPageAhead(page: number, selectFirst: boolean): boolean {
    if (!this.store.showAhead(page, selectFirst)) return false;
    this.statusMessage = '';
    this.permissionRecovery = false;
    this.syncSelectionAssets();
    return true;
  }

  /** A page turn: the page fetched ahead shows at once and the reload confirms it. */
  async turnToPage(page: number, selectFirst = false): Promise<boolean> {
    this.showPageAhead(page, selectFirst);
    return this.reloadPage(page, selectFirst);
  }

  async selectClip(id: string | null, loadFiles = false): Promise<void> {
    this.assets.resetSelection();
    this.fileIndex = 0;
    this.assetsFor = id;
    await this.store.select(id);
    if (this.store.selectedId === id && this.store.errorReason) this.statusMessage = errorText(this.store.errorReason);
    await this.loadSelectionAssets(loadFiles);
  }

  private async loadSelectionAssets(loadFiles: boolean): Promise<void> {
    const id = this.store.selectedId;
    const detail = this.detail;
    if (id === null || detail === null) return;
    this.permissionRecovery = false;
    try {
      await this.assets.loadSelection(id, detail, loadFiles && detail.content_type === 'file');
    } catch (error) {
      if (this.store.selectedId === id) this.statusMessage = errorText(error);
      return;
    }
    if (this.store.selectedId !== id || this.store.detail !== detail) return;
    if (detail.content_type === 'image') void this.assets.prefetchAdjacentImages(this.store.page.items, id);
  }

  selectFile(index: number): void {
    const detail = this.detail;
    if (!detail || detail.content_type !== 'file') return;
    const count = clipFiles(detail).length;
    if (!Number.isInteger(index) || index < 0 || index >= count || index === this.fileIndex) return;
    this.fileIndex = index;
    void this.assets.loadFile(detail.id, index);
  }

  async pasteSelected(plainText: boolean): Promise<void> {
    const id = this.store.selectedId;
    if (id === null) return;
    if (plainText && (this.detail?.plain_text ?? null) === null) return;
    try {
      const outcome = await this.commands.pasteClip(id, plainText);
      this.permissionRecovery = outcome === 'copied_permission_required';
      this.statusMessage = pasteOutcomeText(outcome);
    } catch (error) {
      this.permissionRecovery = false;
      this.statusMessage = errorText(error);
    }
    this.actionMenuOpen = false;
    // After a paste the panel is usually hidden; only a focused document takes the focus back.
    this.returnToBrowse(this.uiPort.documentHasFocus());
  }

  async copySelected(plainText: boolean): Promise<void> {
    const id = this.store.selectedId;
    if (id === null) return;
    if (plainText && (this.detail?.plain_text ?? null) === null) return;
    this.permissionRecovery = false;
    try {
      const moved = await this.commands.copyClip(id, plainText);
      // The pages fetched ahead may hold the clip where it was.
      this.store.forgetAhead();
      if (moved && !this.favoritesOnly) await this.reloadPage(1, true);
      else await this.reloadPage();
    } catch (error) {
      this.statusMessage = errorText(error);
    }
    this.actionMenuOpen = false;
    this.returnToBrowse();
  }

  async togglePreview(): Promise<void> {
    const id = this.store.selectedId;
    if (id === null) return;
    try {
      const outcome = await this.commands.previewClip(id, this.fileIndex);
      this.nativePreviewOpen = outcome === 'native_opened';
      if (!this.nativePreviewOpen) this.returnToBrowse();
    } catch (error) {
      this.statusMessage = errorText(error);
    }
    this.actionMenuOpen = false;
  }

  async openSelectedLink(originOnly: boolean): Promise<void> {
    const id = this.store.selectedId;
    if (id === null || this.detail?.content_type !== 'link') return;
    try {
      await this.commands.openClipLink(id, originOnly);
    } catch (error) {
      this.statusMessage = errorText(error);
    }
    this.actionMenuOpen = false;
    this.returnToBrowse();
  }

  async openFilePreviewSettings(): Promise<void> {
    try {
      await this.commands.openFilePreviewSettings();
    } catch (error) {
      this.statusMessage = errorText(error);
    }
  }

  requestDelete(element?: HTMLElement | null): void {
    if (this.store.selectedId === null) return;
    this.restoreFocusTarget = element ?? this.uiPort.activeElement();
    this.actionMenuOpen = false;
    this.deleteError = '';
    this.deleted = false;
    this.deletePending = true;
    this.mode = 'confirmation';
  }

  cancelDelete(): void {
    if (this.deleting) return;
    this.deletePending = false;
    this.mode = 'browse';
  }

  async confirmDelete(): Promise<void> {
    const id = this.store.selectedId;
    if (id === null || this.deleting) return;
    this.deleting = true;
    this.deleteError = '';
    this.rowReorderMotion = true;
    try {
      this.statusMessage = '';
      this.permissionRecovery = false;
      await this.store.deleteSelected();
      this.deleted = true;
      this.deletePending = false;
      this.assets.evict(id);
      this.store.evict(id);
      // The store refreshed the page: finish it as every reload is finished.
      this.assets.resetPage();
      this.afterRefresh();
      void this.loadSelectionAssets(false);
      void this.search.loadFacets();
      await this.uiPort.tick();
      // The focus goes back through restoreFocus when the confirmation has closed.
      this.returnToBrowse(false);
    } catch (error) {
      if (this.deletePending) {
        this.deleteError = errorText(error);
      } else {
        this.statusMessage = errorText(error);
        this.returnToBrowse();
      }
    } finally {
      this.deleting = false;
      this.uiPort.nextFrame(() => {
        this.rowReorderMotion = false;
      });
      this.actionMenuOpen = false;
    }
  }

  /** The confirmation closed: after a delete the list, else where the focus was before. */
  restoreFocus(): void {
    const target = this.restoreFocusTarget;
    this.restoreFocusTarget = null;
    if (this.deleted) {
      this.deleted = false;
      this.uiPort.focusList();
    } else if (target && target.isConnected) {
      target.focus();
    } else {
      this.uiPort.focusList();
    }
  }

  async toggleFavorite(id: string | null = this.store.selectedId): Promise<void> {
    if (id === null || this.favoritePending) return;
    const rows = this.store.page.items;
    const index = rows.findIndex((row) => row.id === id);
    if (index < 0) return;
    this.favoritePending = true;
    try {
      await this.commands.setClipFavorite(id, !rows[index].is_favorite);
      this.store.evict(id);
      if (this.favoritesOnly && id === this.store.selectedId) {
        // The row leaves the favourites scope: select its neighbour below, else above.
        this.store.selectedId = rows[index + 1]?.id ?? rows[index - 1]?.id ?? null;
      }
      await this.reloadPage();
      void this.search.loadFacets();
      this.returnToBrowse();
    } catch (error) {
      this.statusMessage = errorText(error);
    } finally {
      this.favoritePending = false;
    }
  }

  async moveSelection(delta: 1 | -1): Promise<void> {
    const rows = this.store.page.items;
    if (this.crossingPage || rows.length === 0) return;
    const current = rows.findIndex((row) => row.id === this.store.selectedId);
    const target = current + delta;
    if (target >= 0 && target < rows.length) {
      await this.selectClip(rows[target].id, true);
      return;
    }
    const { page, total_pages: totalPages } = this.store.page;
    const backward = target < 0 && page > 1;
    const forward = target >= rows.length && page < totalPages;
    if (!backward && !forward) return;
    this.crossingPage = true;
    try {
      const applied = await this.turnToPage(backward ? page - 1 : page + 1);
      const loaded = this.store.page.items;
      // Only a reload that took effect and has rows gives a row to select.
      if (applied && loaded.length > 0) await this.selectClip(backward ? loaded[loaded.length - 1].id : loaded[0].id, true);
    } finally {
      this.crossingPage = false;
    }
  }

  toggleActionMenu(): void {
    if (this.actionMenuOpen) {
      this.actionMenuOpen = false;
      this.returnToBrowse();
      return;
    }
    if (this.store.selectedId === null) return;
    this.appMenuOpen = false;
    this.actionMenuOpen = true;
    this.mode = 'menu';
  }

  setActionMenuOpen(open: boolean): void {
    if (open && this.store.selectedId === null) return;
    this.actionMenuOpen = open;
    if (open) this.appMenuOpen = false;
    this.recomputeMode();
  }

  setAppMenuOpen(open: boolean): void {
    this.appMenuOpen = open;
    if (open) this.actionMenuOpen = false;
    this.recomputeMode();
  }

  setDeleteOpen(open: boolean): void {
    if (!open) {
      this.cancelDelete();
      return;
    }
    this.deletePending = true;
    this.recomputeMode();
  }

  openSettings(tab: SettingsTab = 'general', focusPermission = false): void {
    this.appMenuOpen = false;
    this.settingsTab = tab;
    this.focusPermission = focusPermission;
    this.view = 'settings';
  }

  private forgetConditions(): void {
    this.store.query = '';
    this.store.clearFilters();
    this.search.clearSourceSearch();
  }

  private clearStores(): void {
    this.store.clearCaches();
    this.assets.clear();
    this.assetsFor = null;
  }

  /** Enters or leaves demo mode; a failure shows in the status line, or with rethrow goes to the caller. */
  async switchRuntime(enter: boolean, rethrow = false): Promise<void> {
    try {
      this.runtimeMode = enter ? await this.commands.enterDemoMode() : await this.commands.exitDemoMode();
    } catch (error) {
      if (rethrow) throw error;
      this.statusMessage = errorText(error);
      return;
    }
    this.search.forgetScopes();
    this.store.filters = { ...this.store.filters, favorites_only: false };
    this.clearStores();
    this.forgetConditions();
    this.view = 'history';
    this.mode = 'browse';
    void this.search.loadFacets();
    await this.reloadPage(1);
    // Entering comes from the settings view and lands in the list; leaving comes from the
    // application menu, which has put the focus back on its button.
    this.returnToBrowse(enter);
  }

  async revealClip(id: string): Promise<void> {
    this.view = 'history';
    this.forgetConditions();
    this.store.filters = { ...this.store.filters, favorites_only: false };
    try {
      const page = await this.commands.getClipPage(id);
      this.store.selectedId = id;
      await this.reloadPage(page);
      this.returnToBrowse();
      void this.search.loadFacets();
    } catch (error) {
      await this.selectClip(null);
      this.statusMessage = errorText(error);
    }
  }

  /** The first page, the list in browse mode; `shown`: a show has taken the list already. */
  async resetToFirstPage(shown = false): Promise<void> {
    if (!shown) {
      this.actionMenuOpen = false;
      this.appMenuOpen = false;
      this.view = 'history';
      this.mode = 'browse';
      await this.uiPort.tick();
      this.uiPort.focusList();
    }
    await this.reloadPage(1, true);
    this.returnAfterLoad();
  }

  /** The page shown reloaded; `shown`: a show has taken the list already. */
  async reloadInPlace(shown = false): Promise<void> {
    if (!shown) {
      this.actionMenuOpen = false;
      this.appMenuOpen = false;
      await this.uiPort.tick();
      this.uiPort.focusList();
    }
    await this.reloadPage();
    this.returnAfterLoad();
  }

  async loadSettingsFlags(): Promise<boolean> {
    try {
      const settings = await this.commands.getSettings();
      this.restoreBrowsePosition = settings.restore_browse_position;
      this.preserveSearchConditions = settings.preserve_search_conditions;
      this.trimWhitespace = settings.trim_whitespace;
      return true;
    } catch (error) {
      this.statusMessage = errorText(error);
      return false;
    }
  }

  async loadPreviewCapability(): Promise<void> {
    try {
      this.previewCapability = await this.commands.getPreviewCapability();
    } catch {
      this.previewCapability = UNAVAILABLE_CAPABILITY;
    }
  }

  // Search, filters and scope.

  scheduleSearch(): void {
    this.search.scheduleSearch();
  }

  /** A filter button changed the store's filters: page 1 and the facets at once. */
  async filtersChanged(): Promise<void> {
    void this.search.loadFacets();
    await this.reloadPage(1);
  }

  async clearSearch(): Promise<void> {
    this.store.query = '';
    this.store.clearFilters();
    void this.search.loadFacets();
    await this.reloadPage(1);
  }

  switchScope(favoritesOnly: boolean): Promise<void> {
    return this.search.switchScope(favoritesOnly);
  }

  // Keys.

  /** Runs a list-key action (the decision table chose it). */
  runListAction(action: ListAction): void {
    switch (action.kind) {
      case 'open-settings':
        this.openSettings();
        break;
      case 'focus-search':
        this.mode = 'search';
        this.uiPort.focusSearch();
        break;
      case 'copy-plain':
        void this.copySelected(true);
        break;
      case 'toggle-action-menu':
        this.toggleActionMenu();
        break;
      case 'move':
        void this.moveSelection(action.delta);
        break;
      case 'select-row': {
        const row = this.store.page.items[action.index];
        if (row) void this.selectClip(row.id, true);
        break;
      }
      case 'turn-page':
        this.uiPort.turnPage(action.delta);
        break;
      case 'select-file':
        this.selectFile(this.fileIndex + action.delta);
        break;
      case 'preview':
        void this.togglePreview();
        break;
      case 'paste':
        void this.pasteSelected(action.plainText);
        break;
      case 'request-delete':
        this.requestDelete();
        break;
      case 'hide-panel':
        void this.hidePanel();
        break;
    }
  }

  runWindowAction(action: WindowAction): void {
    switch (action) {
      case 'preview':
        void this.togglePreview();
        break;
      case 'cancel-delete':
        this.cancelDelete();
        break;
      case 'close-menu':
        this.actionMenuOpen = false;
        this.returnToBrowse();
        break;
      case 'close-app-menu':
        this.appMenuOpen = false;
        this.mode = 'browse';
        break;
      case 'return-to-browse':
        this.returnToBrowse();
        break;
      case 'dismiss-panel':
        this.deletePending = false;
        this.actionMenuOpen = false;
        this.appMenuOpen = false;
        void this.hidePanel();
        break;
    }
  }

  private async hidePanel(): Promise<void> {
    try {
      await this.commands.hidePanel();
    } catch (error) {
      this.statusMessage = errorText(error);
    }
  }

  // Start, panel shows and the other views.

  async start(): Promise<void> {
    let remembered = '';
    const [, , runtime] = await Promise.allSettled([
      this.loadSettingsFlags(),
      this.loadPreviewCapability(),
      this.commands.getRuntimeMode()
    ]);
    try {
      if (runtime.status === 'rejected') throw runtime.reason;
      this.runtimeMode = runtime.value;
      this.onboardingState = await this.commands.getOnboardingState();
    } catch (error) {
      remembered = errorText(error);
    }

    const returning = this.takeStoredValue(PERMISSION_RESTART_KEY);
    if (returning === 'settings') {
      this.settingsTab = 'permissions';
      this.view = 'settings';
      return;
    }
    if (returning === 'quick_start') {
      this.startGuide({ completed_revision: 1, current_step: 'auto_paste', visited_steps: ['auto_paste'], selected_example: 'image' });
      return;
    }
    if (this.onboardingState && this.onboardingState.completed_revision === null) {
      this.guideMode = 'first_run';
      this.view = 'onboarding';
      return;
    }

    this.view = 'history';
    void this.search.loadFacets();
    await this.reloadPage(1);
    this.returnAfterLoad();
    if (remembered && !this.statusMessage) this.statusMessage = remembered;
  }

  private startGuide(state: OnboardingState): void {
    this.guideMode = 'quick_start';
    this.onboardingState = state;
    this.view = 'onboarding';
  }

  /** The page became hidden or visible; hidden, it fetches what a plain show opens with. */
  visibilityChanged(hidden: boolean): void {
    this.hidden = hidden;
    if (hidden) {
      this.speculation = null;
      this.prepareShow();
      return;
    }
    // Most shows are plain ones: their page is painted in the panel's first frame, which comes
    // before the show's event.
    const before = {
      query: this.store.query,
      filters: $state.snapshot(this.store.filters),
      page: this.store.page,
      selectedId: this.store.selectedId
    };
    if (this.showPreparedPage(PLAIN_SHOW)) this.speculation = before;
  }

  /** A show that asks for more than a plain one: the page goes back to what it showed before. */
  private undoSpeculation(before: NonNullable<MainPageController['speculation']>): void {
    this.store.query = before.query;
    this.store.filters = before.filters;
    this.store.page = before.page;
    void this.store.select(before.selectedId);
    this.syncSelectionAssets();
  }

  /** The page and the conditions a plain show opens with (step 7 of a show below). */
  private showTarget(): { query: string; filters: HistoryFilters; page: number; selectFirst: boolean } {
    const filters: HistoryFilters = this.preserveSearchConditions
      ? $state.snapshot(this.store.filters)
      : { content_type: null, source_id: null, time_range: 'any', ...(this.favoritesOnly ? { favorites_only: true } : {}) };
    return {
      query: this.preserveSearchConditions ? this.store.query : '',
      filters,
      page: this.restoreBrowsePosition ? this.store.page.page : 1,
      selectFirst: !this.restoreBrowsePosition
    };
  }

  /**
   * While the panel is hidden, fetches the page a plain show opens with, so that the show paints
   * it at once; again whenever the history changes meanwhile.
   */
  private prepareShow(): void {
    if (!this.hidden || this.view !== 'history') return;
    const target = this.showTarget();
    void this.store.fetchAhead(target.query, target.filters, target.page, target.selectFirst);
  }

  /**
   * A plain show in the history view paints the page fetched while the panel was hidden before
   * anything is asked: the conditions and menus as the show leaves them, the list focused. The
   * show's own steps follow and confirm it.
   */
  private showPreparedPage(request: MainPanelRequest): boolean {
    if (!isPlainShow(request) || this.view !== 'history') return false;
    const target = this.showTarget();
    if (!this.store.hasAhead(target.query, target.filters, target.page)) return false;
    if (!this.preserveSearchConditions) this.forgetConditions();
    if (!this.showPageAhead(target.page, target.selectFirst)) return false;
    this.takeList();
    return true;
  }

  async handlePanelShown(request: MainPanelRequest): Promise<void> {
    this.hidden = false;
    const speculation = this.speculation;
    this.speculation = null;
    const plain = isPlainShow(request) && this.view === 'history';
    if (isPlainShow(request)) {
      this.shownAhead = speculation !== null || this.showPreparedPage(request);
    } else {
      this.shownAhead = false;
      if (speculation) this.undoSpeculation(speculation);
    }
    // A plain show gives the list the keyboard at once, whatever it asks next: a user may type
    // (or move to the search field) from the first frame on, and what they type is not undone.
    if (plain && !this.shownAhead) {
      if (!this.preserveSearchConditions) this.forgetConditions();
      this.takeList();
    }
    void this.loadPreviewCapability();
    try {
      const mode = await this.commands.getRuntimeMode();
      if (mode !== this.runtimeMode) {
        this.runtimeMode = mode;
        this.clearStores();
        this.forgetConditions();
        this.mode = 'browse';
      }
    } catch {
      // The check is repeated at the next show.
    }
    if (!plain) this.search.closeFilters();

    if (request.permissionGuide) {
      if (request.selectedId) await this.revealClip(request.selectedId);
      this.openSettings('permissions', true);
      return;
    }
    if (request.settings) {
      this.openSettings();
      return;
    }
    if (request.selectedId) {
      await this.revealClip(request.selectedId);
      return;
    }
    if (this.view !== 'history') return;
    if (!plain) {
      if (!this.preserveSearchConditions) this.forgetConditions();
      if (this.restoreBrowsePosition) await this.reloadInPlace();
      else await this.resetToFirstPage();
    } else if (this.restoreBrowsePosition) await this.reloadInPlace(true);
    else await this.resetToFirstPage(true);
    void this.search.loadFacets();
  }

  async historyChanged(): Promise<void> {
    this.store.forgetAhead();
    this.prepareShow();
    void this.search.loadFacets();
    await this.reloadPage();
  }

  async onboardingFinished(openSettings: boolean): Promise<void> {
    await this.loadSettingsFlags();
    if (openSettings) {
      this.view = 'settings';
      return;
    }
    this.view = 'history';
    // The facets were never loaded while the guide was shown: without them the filters read 0.
    void this.search.loadFacets();
    await this.reloadPage(1);
    this.returnToBrowse();
  }

  async settingsClosed(): Promise<void> {
    const loaded = await this.loadSettingsFlags();
    if (loaded && !this.restoreBrowsePosition) {
      await this.resetToFirstPage();
      return;
    }
    this.uiPort.blurActiveElement();
    this.view = 'history';
    this.mode = 'browse';
    await this.uiPort.tick();
    this.uiPort.focusList();
  }

  async historyCleared(): Promise<void> {
    this.clearStores();
    await this.reloadPage(1);
  }

  quickStart(): void {
    this.startGuide({ completed_revision: 1, current_step: 'overview', visited_steps: ['overview'], selected_example: 'image' });
  }

  /** The window's language changed: messages in the old language go. */
  languageChanged(): void {
    this.statusMessage = '';
    this.permissionRecovery = false;
  }

  /** The window got the focus back from the native preview. */
  windowFocused(): void {
    if (this.nativePreviewOpen && this.view === 'history') {
      this.nativePreviewOpen = false;
      this.returnToBrowse();
    }
  }
}
