/** Texts derived from a clip record for rows and the preview pane. Pure; no back-end calls. */
import type { ClipDetail, ClipSummary } from '$lib/ipc';

type ClipLike = Pick<ClipSummary, 'content_type' | 'preview' | 'metadata'> & Partial<Pick<ClipDetail, 'plain_text'>>;

/** The clip's file paths, or an empty list. */
export function clipFiles(clip: Pick<ClipSummary, 'metadata'> | null | undefined): string[] {
  const files = clip?.metadata?.files;
  return Array.isArray(files) ? files : [];
}

/** The last component of a path or file URL; the path itself when it ends in a separator. */
export function fileNameFromPath(path: string | null | undefined, fallback = ''): string {
  if (!path) return fallback;
  const withoutScheme = path.startsWith('file://') ? path.slice('file://'.length) : path;
  const parts = withoutScheme.split(/[/\\]/);
  const last = parts[parts.length - 1];
  if (last) return last;
  return path || fallback;
}

export interface SplitPath {
  path: string;
  name: string;
  directory: string;
}

/** Reads a file URL's path; null when the value does not read as a URL or cannot be decoded. */
function filePathFromUrl(value: string): string | null {
  try {
    const url = new URL(value);
    // A malformed escape ("%E0") makes decodeURIComponent throw: such a value stays unchanged.
    const path = decodeURIComponent(url.pathname);
    const host = url.hostname;
    return host && host !== 'localhost' ? `//${host}${path}` : path;
  } catch {
    return null;
  }
}

/** Splits a path or file URL into the path, its last component and the directory before it. */
export function splitFilePath(value: string): SplitPath {
  let path = value;
  if (/^file:\/\//i.test(value)) path = filePathFromUrl(value) ?? value;

  const stripped = path.replace(/[/\\]+$/, '');
  if (stripped) path = stripped;

  const separator = Math.max(path.lastIndexOf('/'), path.lastIndexOf('\\'));
  if (separator < 0 || separator === path.length - 1) return { path, name: path, directory: '' };
  return { path, name: path.slice(separator + 1), directory: path.slice(0, separator + 1) };
}

/** The one-line text of a history row. */
export function clipDisplayText(clip: ClipLike, fileFallback = ''): string {
  if (clip.preview) return clip.preview;
  return clip.content_type === 'file' ? fileFallback : '';
}

/** What copying as plain text would give; with trim, without surrounding white space. */
export function clipPlainText(clip: ClipLike, trim = false): string {
  const text = clip.plain_text ?? clip.preview ?? '';
  return trim ? text.trim() : text;
}
