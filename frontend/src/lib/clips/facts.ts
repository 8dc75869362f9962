/** The at most two metadata facts the preview pane shows for a clip. */
import type { ClipDetail, ClipSummary } from '$lib/ipc';
import { formatByteSize, type NumberFormatter } from './byte-size';
import { clipFiles, clipPlainText, fileNameFromPath } from './texts';

export interface Fact {
  label: string;
  value: string;
  /** "open-origin": the pane shows the fact as a link that opens the clip's origin. */
  action?: 'open-origin';
}

/** Catalogue texts of the labels ("meta.dimensions", "meta.size", …) in the window's language. */
export interface FactLabels {
  dimensions: string;
  size: string;
  file: string;
  files: string;
  hostname: string;
  type: string;
  characters: string;
  folder: string;
}

type FactClip = Pick<ClipSummary, 'content_type' | 'preview' | 'byte_size' | 'metadata'> &
  Partial<Pick<ClipDetail, 'plain_text'>>;

type SizeList = ReadonlyArray<number | null | undefined>;

const plain: NumberFormatter = (value) => String(value);

function isKnownSize(size: unknown): size is number {
  return typeof size === 'number' && Number.isFinite(size);
}

/** The origin host (with any port) of an http or https address, or null for any other text. */
function webHost(text: string): string | null {
  try {
    const url = new URL(text);
    if ((url.protocol === 'http:' || url.protocol === 'https:') && url.host) return url.host;
  } catch {
    // Not an address: no hostname fact.
  }
  return null;
}

function fileFacts(
  clip: FactClip,
  fileIndex: number,
  fileByteSizes: SizeList,
  labels: FactLabels,
  format: NumberFormatter,
  directoryFlags: ReadonlyArray<boolean | undefined>
): Fact[] {
  const files = clipFiles(clip);
  const storedSizes = clip.metadata?.file_sizes ?? [];
  const sizeOf = (index: number): number | null => {
    const learned = fileByteSizes[index];
    if (isKnownSize(learned)) return learned;
    const stored = storedSizes[index];
    return isKnownSize(stored) ? stored : null;
  };
  const facts: Fact[] = [];

  if (files.length > 1) {
    facts.push({ label: labels.files, value: format(files.length) });
    const sizes = files.map((_, index) => sizeOf(index));
    if (sizes.every(isKnownSize)) {
      facts.push({ label: labels.size, value: formatByteSize(sizes.reduce((sum, size) => sum + size, 0), format) });
    } else {
      const selected = sizeOf(fileIndex);
      if (selected !== null) facts.push({ label: labels.size, value: formatByteSize(selected, format) });
    }
    return facts;
  }

  let type: string;
  if (directoryFlags[fileIndex]) {
    type = labels.folder;
  } else {
    const name = fileNameFromPath(files.length > 0 ? files[0] : clip.preview);
    const dot = name.lastIndexOf('.');
    const extension = dot >= 0 ? name.slice(dot + 1) : '';
    type = extension ? extension.toUpperCase() : labels.file;
  }
  facts.push({ label: labels.type, value: type });
  const firstSize = sizeOf(0);
  if (firstSize !== null) facts.push({ label: labels.size, value: formatByteSize(firstSize, format) });
  return facts;
}

/**
 * Facts by content type, first two only: image dimensions and size; file count or type and size;
 * the colour's type; a link's host, then the character count (and a text's size).
 */
export function clipFacts(
  clip: FactClip,
  fileIndex: number,
  fileByteSizes: SizeList,
  labels: FactLabels,
  formatNumber: NumberFormatter = plain,
  directoryFlags: ReadonlyArray<boolean | undefined> = []
): Fact[] {
  const format = formatNumber;
  const metadata = clip.metadata ?? {};
  let facts: Fact[] = [];

  switch (clip.content_type) {
    case 'image':
      if (metadata.width && metadata.height) {
        facts.push({ label: labels.dimensions, value: `${format(metadata.width)} × ${format(metadata.height)}` });
      }
      facts.push({ label: labels.size, value: formatByteSize(clip.byte_size, format) });
      break;
    case 'file':
      facts = fileFacts(clip, fileIndex, fileByteSizes, labels, format, directoryFlags);
      break;
    case 'color':
      facts.push({ label: labels.type, value: 'HEX' });
      break;
    case 'text':
    case 'link': {
      const text = clipPlainText(clip);
      const count = metadata.char_count ?? [...text].length;
      if (clip.content_type === 'link') {
        const host = webHost(text);
        if (host) facts.push({ label: labels.hostname, value: host, action: 'open-origin' });
      }
      facts.push({ label: labels.characters, value: format(count) });
      if (clip.content_type === 'text') facts.push({ label: labels.size, value: formatByteSize(clip.byte_size, format) });
      break;
    }
  }
  return facts.slice(0, 2);
}
