import { beforeEach, describe, expect, it, vi } from 'vitest';
import type { ClipDetail, ClipSummary, HistoryFilters, HistoryPage } from '$lib/ipc';
import { MainPageController } from './controller.svelte';
import type { AssetCachePort, HistoryStorePort, PageCommands, PageUi, SearchPort } from './ports';

function clip(id: string, type: ClipSummary['content_type'] = 'text', files: string[] = []): ClipDetail {
  return {
    id,
    is_favorite: false,
    content_type: type,
    preview: id,
    source_app: null,
    created_at: '2026-01-01T00:00:00Z',
    last_used_at: '2026-01-01T00:00:00Z',
    byte_size: 1,
    metadata: files.length ? { files } : {},
    plain_text: type === 'text' ? id : null,
    flavors: []
  };
}

/** A small history store over a fixed clip list, with pages of 10 and switches for failures. */
class FakeStore implements HistoryStorePort {
  page: HistoryPage = { items: [], page: 1, page_size: 10, total: 0, total_pages: 0 };
  query = '';
  filters: HistoryFilters = { content_type: null, source_id: null, time_range: 'any' };
  selectedId: string | null = null;
  detail: ClipDetail | null = null;
  loading = false;
  errorReason: unknown = null;
  detailPending = false;
  /** Next refresh: 'superseded' answers false, 'error' fails the page request. */
  nextRefresh: 'ok' | 'superseded' | 'error' | 'throw' = 'ok';
  deleteError: unknown = null;

  constructor(public clips: ClipDetail[]) {}

  private pageOf(page: number): HistoryPage {
    const visible = this.clips.filter((c) => !this.filters.favorites_only || c.is_favorite);
    const totalPages = Math.ceil(visible.length / 10);
    const number = Math.min(Math.max(1, page), Math.max(1, totalPages));
    const items = visible.slice((number - 1) * 10, number * 10);
    return { items, page: number, page_size: 10, total: visible.length, total_pages: totalPages };
  }

  async refresh(page = this.page.page, selectFirst = false): Promise<boolean> {
    await Promise.resolve();
    const outcome = this.nextRefresh;
    this.nextRefresh = 'ok';
    if (outcome === 'superseded') return false;
    if (outcome === 'throw') throw new Error('bridge gone');
    if (outcome === 'error') {
      this.errorReason = { code: 'STORAGE_ERROR' };
      this.page = { items: [], page, page_size: 10, total: 0, total_pages: 0 };
      await this.select(null);
      return true;
    }
    this.errorReason = null;
    this.page = this.pageOf(page);
    const keep = !selectFirst && this.page.items.some((row) => row.id === this.selectedId);
    await this.select(keep ? this.selectedId : (this.page.items[0]?.id ?? null));
    return true;
  }

  async select(id: string | null): Promise<void> {
    this.selectedId = id;
    this.detail = this.clips.find((c) => c.id === id) ?? null;
  }

  showAhead(): boolean {
    return false;
  }

  async fetchAhead(): Promise<void> {}

  hasAhead(): boolean {
    return false;
  }

  forgetAhead(): void {}

  async deleteSelected(): Promise<void> {
    if (this.deleteError) throw this.deleteError;
    const rows = this.page.items;
    const index = rows.findIndex((row) => row.id === this.selectedId);
    const next = rows[index + 1]?.id ?? rows[index - 1]?.id ?? null;
    const page = rows.length === 1 && this.page.page > 1 ? this.page.page - 1 : this.page.page;
    this.clips = this.clips.filter((c) => c.id !== this.selectedId);
    this.selectedId = next;
    await this.refresh(page);
  }

  clearCaches() {}
  clearFilters() {
    this.filters = { ...this.filters, content_type: null, source_id: null, time_range: 'any' };
  }
  evict() {}
}

function fakeAssets() {
  return {
    assetUrl: null,
    fileAccessDenied: false,
    sourceIconUrl: null,
    thumbnailUrls: {},
    fileThumbnailUrls: [],
    fileByteSizes: [],
    fileDirectories: [],
    resetSelection: vi.fn(),
    resetPage: vi.fn(),
    loadSelection: vi.fn(async () => {}),
    loadFile: vi.fn(async () => {}),
    loadPageThumbnails: vi.fn(async () => {}),
    prefetchAdjacentImages: vi.fn(async () => {}),
    evict: vi.fn(),
    clear: vi.fn()
  } satisfies AssetCachePort;
}

/** Search operations; a scope switch sets the selection before the page's reload, as the real one does. */
function fakeSearch() {
  return {
    scheduleSearch: vi.fn(),
    loadFacets: vi.fn(async () => {}),
    scheduleFacets: vi.fn(),
    clearSourceSearch: vi.fn(),
    closeFilters: vi.fn(),
    switchScope: vi.fn(async (favoritesOnly: boolean) => {
      store.filters = { ...store.filters, favorites_only: favoritesOnly };
      store.selectedId = null;
      await page.reloadPage(1);
    }),
    forgetScopes: vi.fn(),
    dispose: vi.fn()
  } satisfies SearchPort;
}

function fakeUi() {
  return {
    focusList: vi.fn(),
    focusSearch: vi.fn(),
    turnPage: vi.fn(),
    resetScrubber: vi.fn(),
    tick: async () => {},
    nextFrame: (callback: () => void) => callback(),
    documentHasFocus: () => true,
    activeElement: () => null,
    blurActiveElement: vi.fn()
  } satisfies PageUi;
}

/** c1 … cN; c2 and c3 are favourites. */
const many = (count: number) =>
  Array.from({ length: count }, (_, i) => ({ ...clip(`c${i + 1}`), is_favorite: i === 1 || i === 2 }));

let store: FakeStore;
let assets: ReturnType<typeof fakeAssets>;
let search: ReturnType<typeof fakeSearch>;
let ui: ReturnType<typeof fakeUi>;
let commands: Partial<Record<keyof PageCommands, ReturnType<typeof vi.fn>>>;
let page: MainPageController;

function setUp(clips: ClipDetail[]) {
  store = new FakeStore(clips);
  assets = fakeAssets();
  search = fakeSearch();
  ui = fakeUi();
  commands = {
    getClipPage: vi.fn(async () => 3),
    setClipFavorite: vi.fn(async () => null),
    hidePanel: vi.fn(async () => null)
  };
  page = new MainPageController({
    store,
    assets,
    search,
    commands: commands as unknown as PageCommands,
    takeStoredValue: () => null
  });
  page.attach(ui);
}

beforeEach(() => setUp(many(25)));

describe('selection assets follow the selection however it was set', () => {
  // A file clip with three files is shown at its third file; then the selection moves by a route
  // that sets it before the reload. The old clip's assets and file index must not survive.
  async function showThirdFile() {
    store.clips[0] = clip('c1', 'file', ['/a', '/b', '/c']);
    await page.reloadPage(1);
    await page.selectClip('c1', true);
    page.selectFile(2);
    expect(page.fileIndex).toBe(2);
    assets.resetSelection.mockClear();
  }

  it.each([
    ['a reveal', async () => page.revealClip('c25')],
    ['a scope switch', async () => page.switchScope(true)],
    [
      'an un-star in the favourites scope',
      async () => {
        store.filters = { ...store.filters, favorites_only: true };
        await page.toggleFavorite('c1');
      }
    ]
  ])('%s', async (_name, change) => {
    await showThirdFile();
    await change();
    expect(store.selectedId).not.toBe('c1');
    expect(assets.resetSelection).toHaveBeenCalled();
    expect(page.fileIndex).toBe(0);
  });

  it('keeps the assets when a reload keeps the selection', async () => {
    await showThirdFile();
    await page.reloadPage();
    expect(assets.resetSelection).not.toHaveBeenCalled();
    expect(page.fileIndex).toBe(2);
  });

  it('the file index never leaves the clip files', () => {
    page.selectFile(5);
    page.selectFile(-1);
    expect(page.fileIndex).toBe(0);
    expect(assets.loadFile).not.toHaveBeenCalled();
  });
});

describe('a successful delete finishes like a reload', () => {
  it('deleting the only row of page 4 shows page 3 with its thumbnails, facets and a reset pager', async () => {
    setUp(many(31));
    await page.reloadPage(4);
    expect(store.page.items.map((row) => row.id)).toEqual(['c31']);
    page.requestDelete();
    await page.confirmDelete();
    expect([store.page.page, store.selectedId]).toEqual([3, 'c21']);
    expect(assets.loadPageThumbnails).toHaveBeenLastCalledWith(store.page.items);
    expect(search.loadFacets).toHaveBeenCalled();
    expect(ui.resetScrubber).toHaveBeenCalled();
    expect([page.deletePending, page.deleting, page.statusMessage]).toEqual([false, false, '']);
  });

  it('shows a refresh error after the delete, so the list offers its retry', async () => {
    await page.reloadPage(1);
    page.requestDelete();
    store.nextRefresh = 'error';
    await page.confirmDelete();
    expect(page.statusMessage).toBe('A storage operation failed.');
  });

  it('a failed delete keeps the confirmation open with the message inside', async () => {
    await page.reloadPage(1);
    page.requestDelete();
    store.deleteError = { code: 'NOT_FOUND' };
    await page.confirmDelete();
    expect([page.deletePending, page.deleteError, page.statusMessage]).toEqual([
      true,
      'The requested item was not found.',
      ''
    ]);
    expect(store.page.total).toBe(25);
  });

  it('focus goes to the list after a delete, and back to the opener after a cancel', async () => {
    const trigger = { isConnected: true, focus: vi.fn() } as unknown as HTMLElement;
    await page.reloadPage(1);
    page.requestDelete(trigger);
    await page.confirmDelete();
    page.restoreFocus();
    expect(ui.focusList).toHaveBeenCalledTimes(1);
    expect(trigger.focus).not.toHaveBeenCalled();

    page.requestDelete(trigger);
    page.cancelDelete();
    page.restoreFocus();
    expect(trigger.focus).toHaveBeenCalledTimes(1);
  });
});

describe('page crossing by the arrow keys', () => {
  it('ArrowDown on the last row of page 2 of 3 selects the first row of page 3', async () => {
    await page.reloadPage(2);
    await page.selectClip('c20');
    await page.moveSelection(1);
    expect([store.page.page, store.selectedId]).toEqual([3, 'c21']);
  });

  it.each([
    ['superseded', 'c20'],
    ['error', null]
  ] as const)('a %s reload selects nothing of its own', async (outcome, selected) => {
    await page.reloadPage(2);
    await page.selectClip('c20');
    const select = vi.spyOn(page, 'selectClip');
    store.nextRefresh = outcome;
    await page.moveSelection(1);
    expect(select).not.toHaveBeenCalled();
    expect(store.selectedId).toBe(selected);
  });

  it('a crossing that throws does not stop the arrow keys', async () => {
    await page.reloadPage(2);
    await page.selectClip('c11');
    store.nextRefresh = 'throw';
    await expect(page.moveSelection(-1)).rejects.toThrow('bridge gone');
    await page.moveSelection(1);
    expect(store.selectedId).toBe('c12');
  });
});

describe('start', () => {
  const ONBOARDED = { completed_revision: 1, current_step: null, visited_steps: [], selected_example: null };

  function startWith(stored: string | null, onboarding: unknown, runtime: 'ok' | 'fail' = 'ok') {
    const taken: string[] = [];
    Object.assign(commands, {
      getSettings: vi.fn(async () => ({ restore_browse_position: true, preserve_search_conditions: false, trim_whitespace: true })),
      getPreviewCapability: vi.fn(async () => {
        throw { code: 'PLATFORM_ERROR' };
      }),
      getRuntimeMode: vi.fn(async () => {
        if (runtime === 'fail') throw { code: 'STORAGE_ERROR' };
        return 'demo';
      }),
      getOnboardingState: vi.fn(async () => onboarding)
    });
    page = new MainPageController({
      store,
      assets,
      search,
      commands: commands as unknown as PageCommands,
      takeStoredValue: (key) => {
        taken.push(key);
        return stored;
      }
    });
    page.attach(ui);
    return taken;
  }

  it.each([
    ['a finished guide', null, ONBOARDED, 'history', 'general', 'first_run'],
    ['an unfinished guide', null, { ...ONBOARDED, completed_revision: null }, 'onboarding', 'general', 'first_run'],
    ['a return to the permission settings', 'settings', ONBOARDED, 'settings', 'permissions', 'first_run'],
    ['a return to the quick start', 'quick_start', ONBOARDED, 'onboarding', 'general', 'quick_start'],
    ['an unknown stored value', 'elsewhere', ONBOARDED, 'history', 'general', 'first_run']
  ])('%s', async (_name, stored, onboarding, view, tab, guide) => {
    const taken = startWith(stored, onboarding);
    await page.start();
    expect([page.view, page.settingsTab, page.guideMode]).toEqual([view, tab, guide]);
    expect(taken).toEqual(['permission-restart-return']);
    expect([page.runtimeMode, page.restoreBrowsePosition, page.trimWhitespace]).toEqual(['demo', true, true]);
    expect(page.previewCapability.provider).toBe('unavailable');
  });

  it.each([
    ['finished', false, 'history', 1],
    ['a quick start ended', true, 'settings', 0]
  ])('a guide %s loads the facets with the history, not before', async (_name, openSettings, view, facetLoads) => {
    startWith(null, { ...ONBOARDED, completed_revision: null });
    await page.start();
    expect(search.loadFacets).toHaveBeenCalledTimes(0);
    await page.onboardingFinished(openSettings);
    expect([page.view, search.loadFacets.mock.calls.length]).toEqual([view, facetLoads]);
  });

  it('opens the history when the runtime mode fails, and shows that failure after the first page', async () => {
    startWith(null, ONBOARDED, 'fail');
    await page.start();
    expect([page.view, store.selectedId, page.statusMessage]).toEqual(['history', 'c1', 'A storage operation failed.']);
  });
});

describe("the page's own loads leave the keyboard where the user put it", () => {
  // A user who moves to the search field (or a menu) while the start or a show is still loading
  // keeps it, and what they typed stays; a user who stays in the list gets it focused.
  const PLAIN_SHOW = { selectedId: null, settings: false, permissionGuide: false };

  function userTypes(when: 'runtime mode' | 'reload') {
    const refresh = store.refresh.bind(store);
    const move = () => {
      page.mode = 'search';
      store.query = 'inv';
      ui.focusList.mockClear();
    };
    Object.assign(commands, {
      getSettings: vi.fn(async () => ({ restore_browse_position: false, preserve_search_conditions: false })),
      getPreviewCapability: vi.fn(async () => ({ provider: 'unavailable' })),
      getOnboardingState: vi.fn(async () => ({ completed_revision: 1, current_step: null, visited_steps: [] })),
      getRuntimeMode: vi.fn(async () => {
        if (when === 'runtime mode') move();
        return 'real';
      })
    });
    store.refresh = async (...args) => {
      if (when === 'reload') move();
      return refresh(...args);
    };
  }

  async function show() {
    page.view = 'history';
    await page.handlePanelShown(PLAIN_SHOW);
  }

  it.each([
    ['the start', 'reload', () => page.start()],
    ['a show', 'runtime mode', show],
    ['a show', 'reload', show]
  ] as const)('%s, the user in the search field from its %s on', async (_name, when, load) => {
    userTypes(when);
    await load();
    expect([page.mode, store.query]).toEqual(['search', 'inv']);
    expect(ui.focusList).not.toHaveBeenCalled();
  });

  it('a show gives the list the keyboard when the user stays there', async () => {
    userTypes('reload');
    store.refresh = FakeStore.prototype.refresh.bind(store);
    await show();
    expect(page.mode).toBe('browse');
    expect(ui.focusList).toHaveBeenCalled();
  });
});

describe('a return to the list', () => {
  // The list takes the focus a frame after the return; until then the page routes the keys
  // that land on its body to the list, so a chord pressed right after a menu closed is not lost.
  it('says it is on its way until its frame has focused the list', () => {
    const frames: (() => void)[] = [];
    ui.nextFrame = (callback: () => void) => void frames.push(callback);
    page.mode = 'menu';
    page.returnToBrowse();
    expect([page.mode, page.focusReturnPending, ui.focusList.mock.calls.length]).toEqual(['browse', true, 0]);
    frames.forEach((frame) => frame());
    expect([page.focusReturnPending, ui.focusList.mock.calls.length]).toEqual([false, 1]);
  });
});

describe('paste outcomes', () => {
  it('a paste that needs the permission shows its message and button until the next reload', async () => {
    commands.pasteClip = vi.fn(async () => 'copied_permission_required');
    await page.reloadPage(1);
    await page.pasteSelected(false);
    expect(page.permissionRecovery).toBe(true);
    expect(page.statusMessage).not.toBe('');
    await page.reloadPage();
    expect([page.permissionRecovery, page.statusMessage]).toEqual([false, '']);
  });

  it('a plain-text paste of a clip without plain text does nothing', async () => {
    store.clips[0] = clip('c1', 'image');
    commands.pasteClip = vi.fn(async () => 'pasted');
    await page.reloadPage(1);
    await page.pasteSelected(true);
    expect(commands.pasteClip).not.toHaveBeenCalled();
  });
});

describe('un-starring in the favourites scope', () => {
  it.each([
    ['the selected row', 'c2', 'c3'],
    ['the last row', 'c3', 'c2']
  ])('%s selects its neighbour', async (_name, id, next) => {
    store.filters = { ...store.filters, favorites_only: true };
    await page.reloadPage(1);
    await page.selectClip(id);
    commands.setClipFavorite = vi.fn(async () => {
      store.clips = store.clips.map((c) => (c.id === id ? { ...c, is_favorite: false } : c));
      return null;
    });
    await page.toggleFavorite();
    expect(store.selectedId).toBe(next);
    expect(store.page.items.map((row) => row.id)).toEqual([next]);
  });
});
