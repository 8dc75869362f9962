/**
 * What the quick panel does, without its markup: page loads (only the newest applies its page,
 * selection, message, thumbnails and the end of loading), key and page-turn handling, pasting and
 * previewing a row, and reporting every selection change to the back end.
 */
import { errorText, getClipThumbnail, hidePanel, pasteClip, pasteOutcomeText, previewClip, queryHistory, setQuickSelection } from '$lib/ipc';
import type { HistoryPage, PasteOutcome, PreviewOutcome, PreviewResource } from '$lib/ipc';
import { ThumbnailLoader } from '$lib/assets/thumbnails.svelte';
import { quickKeyAction } from './keys';

export interface QuickCommands {
  queryHistory(page: number, pageSize: number): Promise<HistoryPage>;
  getClipThumbnail(id: string): Promise<PreviewResource>;
  pasteClip(id: string): Promise<PasteOutcome>;
  previewClip(id: string): Promise<PreviewOutcome>;
  setQuickSelection(id: string | null): Promise<unknown>;
  hidePanel(): Promise<unknown>;
}

export const defaultQuickCommands: QuickCommands = {
  queryHistory: (page, pageSize) => queryHistory('', page, {}, pageSize),
  getClipThumbnail: (id) => getClipThumbnail(id),
  pasteClip: (id) => pasteClip(id, false),
  previewClip: (id) => previewClip(id, 0),
  setQuickSelection: (id) => setQuickSelection(id),
  hidePanel: () => hidePanel()
};

/** The page scrubber as the panel uses it. */
export interface QuickScrubber {
  turnPage(delta: number): void;
  reset(): void;
}

/** The selected id belongs to the route's page; the panel reads and writes it through this. */
export interface SelectionBinding {
  get(): string | null;
  set(id: string | null): void;
}

export type Edge = 'first' | 'last';

export class QuickPanelModel {
  page = $state<HistoryPage>({ items: [], page: 1, page_size: 1, total: 0, total_pages: 1 });
  loading = $state(true);
  message = $state('');
  /** The message is the missing-permission outcome: offer the way to the permission. */
  permission = $state(false);

  readonly #commands: QuickCommands;
  readonly #thumbnails: ThumbnailLoader;
  readonly #selection: SelectionBinding;
  readonly #scrubber: () => QuickScrubber | undefined;
  #loadNumber = 0;
  #edge: Edge | null = null;

  /**
   * rows is the page size for the life of the panel. Reports the (empty) selection at once, so
   * the back end never holds a clip of an earlier showing.
   */
  constructor(
    readonly rows: number,
    selection: SelectionBinding,
    scrubber: () => QuickScrubber | undefined,
    commands: QuickCommands = defaultQuickCommands
  ) {
    this.#commands = commands;
    this.#thumbnails = new ThumbnailLoader((id) => commands.getClipThumbnail(id));
    this.#selection = selection;
    this.#scrubber = scrubber;
    this.page.page_size = rows;
    this.#report(selection.get());
  }

  /** Thumbnails of the image rows of the page on screen, by clip id. */
  get thumbnails(): Record<string, string> {
    return this.#thumbnails.urls;
  }

  get selectedId(): string | null {
    return this.#selection.get();
  }

  get selectedIndex(): number {
    const id = this.selectedId;
    return id === null ? -1 : this.page.items.findIndex((row) => row.id === id);
  }

  /** Page number as shown: 1 when the answer has none. */
  get pageNumber(): number {
    return this.page.page || 1;
  }

  /** Total pages as shown: at least 1. */
  get totalPages(): number {
    return Math.max(1, this.page.total_pages || 0);
  }

  /** Selects a row (or none) and tells the back end when the selection changed. */
  select(id: string | null): void {
    if (id === this.#selection.get()) return;
    this.#selection.set(id);
    this.#report(id);
  }

  /** Loads page p and selects its first or last row (edge); see the class comment on overlaps. */
  async load(p: number, edge: Edge = 'first'): Promise<void> {
    const number = ++this.#loadNumber;
    const current = () => number === this.#loadNumber;
    this.loading = true;
    this.permission = false;
    try {
      const answer = await this.#commands.queryHistory(p, this.rows);
      if (!current()) return;
      this.page = answer;
      const rows = answer.items;
      this.select((edge === 'last' ? rows[rows.length - 1] : rows[0])?.id ?? null);
      this.#scrubber()?.reset();
      this.#thumbnails.reset();
      void this.#thumbnails.load(rows);
      this.message = '';
    } catch (error) {
      if (!current()) return;
      // The rows of the previous page stay on screen; the message says what failed.
      this.#scrubber()?.reset();
      this.permission = false;
      this.message = errorText(error);
    } finally {
      if (current()) this.loading = false;
    }
  }

  /** A page turn by key or button: the scrubber turns and reports the page, loaded at the edge. */
  turn(direction: 1 | -1): void {
    if (this.loading) return;
    this.#edge = direction < 0 ? 'last' : 'first';
    this.#scrubber()?.turnPage(direction);
    // A turn the scrubber refused reports nothing; its edge must not apply to a later drag.
    this.#edge = null;
  }

  /** Every page the scrubber reports (turn, drag or wheel). */
  onScrubberPage(p: number): void {
    const edge = this.#edge ?? 'first';
    this.#edge = null;
    void this.load(p, edge);
  }

  async paste(index: number): Promise<void> {
    const row = this.page.items[index];
    if (!row) return;
    this.select(row.id);
    try {
      const outcome = await this.#commands.pasteClip(row.id);
      this.permission = outcome === 'copied_permission_required';
      this.message = pasteOutcomeText(outcome);
    } catch (error) {
      this.permission = false;
      this.message = errorText(error);
    }
  }

  async preview(index: number): Promise<void> {
    const row = this.page.items[index];
    if (!row) return;
    this.select(row.id);
    this.permission = false;
    this.message = '';
    try {
      await this.#commands.previewClip(row.id);
    } catch (error) {
      this.message = errorText(error);
    }
  }

  hide(): void {
    void this.#commands.hidePanel().catch(() => undefined);
  }

  /** Runs the key's action; true when it acted (the caller prevents the default). */
  handleKey(key: string): boolean {
    const action = quickKeyAction(key, {
      index: this.selectedIndex,
      count: this.page.items.length,
      page: this.pageNumber,
      totalPages: this.totalPages
    });
    if (action === null) return false;
    switch (action.kind) {
      case 'turn':
        this.turn(action.direction);
        break;
      case 'hide':
        this.hide();
        break;
      case 'select':
        this.select(this.page.items[action.index]?.id ?? null);
        break;
      case 'preview':
        void this.preview(action.index);
        break;
      case 'paste':
        void this.paste(action.index);
        break;
    }
    return true;
  }

  #report(id: string | null): void {
    void this.#commands.setQuickSelection(id).catch(() => undefined);
  }
}
