/** The quick panel's row count and the one-line text of each row. */
import { fileNameFromPath } from '$lib/clips';
import type { ClipSummary } from '$lib/ipc';

/** Height of the panel's fixed parts: margins, header, the list's inner spacing and the footer. */
export const QUICK_FIXED_HEIGHT_PX = 188;
export const QUICK_ROW_HEIGHT_PX = 40;
export const QUICK_MAX_ROWS = 10;

/** Rows per page for a window of this inner height (CSS px): as many as fit, 1 to 10. */
export function quickRowsPerPage(innerHeight: number): number {
  const fitting = Math.floor((innerHeight - QUICK_FIXED_HEIGHT_PX) / QUICK_ROW_HEIGHT_PX);
  return Math.min(QUICK_MAX_ROWS, Math.max(1, Number.isFinite(fitting) ? fitting : 1));
}

/** The digit that pastes slot n (from 0): 1 to 9, then 0 for the tenth. */
export function slotDigit(slot: number): string {
  return String((slot + 1) % 10);
}

export interface SummaryTexts {
  /** The "meta.file" text, for a file clip without a name. */
  file: string;
  /** The "quick.moreFiles" text for a first file name and the count of the others. */
  moreFiles(name: string, others: number): string;
}

/**
 * A row's one-line text: a file clip's first file name (with the count of the others), a link
 * without its scheme, any other clip's preview with its white space folded.
 */
export function quickRowSummary(clip: Pick<ClipSummary, 'content_type' | 'preview' | 'metadata'>, texts: SummaryTexts): string {
  const preview = clip.preview ?? '';
  switch (clip.content_type) {
    case 'file': {
      const files = clip.metadata?.files ?? [];
      const name = fileNameFromPath(files.length > 0 ? files[0] : preview, texts.file);
      return files.length > 1 ? texts.moreFiles(name, files.length - 1) : name;
    }
    case 'link':
      return preview.replace(/^https?:\/\//i, '');
    default:
      return preview.replace(/\s+/g, ' ').trim();
  }
}
