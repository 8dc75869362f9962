/** Version texts: ordering, the two sentinels, and which check failures are worth another try. */

/** The current version when the page runs outside the application shell. */
export const DEVELOPMENT_VERSION = '__jorvabel_development__';
/** What the update controller shows when the version could not be read. */
export const UNKNOWN_VERSION = '__jorvabel_unknown__';

/** Reads a version part from its leading digits ("3-beta" → 3); NaN when it has none. */
function leadingNumber(part: string): number {
  const digits = /^\d+/.exec(part);
  return digits ? Number(digits[0]) : Number.NaN;
}

/**
 * Negative, zero or positive as a is older than, equal to or newer than b. Only the first three
 * dot-separated parts count, a missing part is 0, and a part that does not start with a digit
 * makes the versions equal: an unreadable version never counts as newer.
 */
export function compareVersions(a: string, b: string): number {
  const left = a.split('.');
  const right = b.split('.');
  const differences: number[] = [];
  for (let index = 0; index < 3; index += 1) {
    const x = index < left.length ? leadingNumber(left[index]) : 0;
    const y = index < right.length ? leadingNumber(right[index]) : 0;
    if (Number.isNaN(x) || Number.isNaN(y)) return 0;
    differences.push(x - y);
  }
  return differences.find((difference) => difference !== 0) ?? 0;
}

const TRANSIENT_MARKERS = [
  'error sending request',
  'error decoding response body',
  'timed out',
  'timeout',
  'connection',
  'connreset',
  'reset by peer',
  'network',
  'dns',
  'eof',
  'os error',
  'tls',
  'handshake'
];

/**
 * Whether a failed check may succeed when tried again: network and time-out texts are, a
 * signature or verification failure and any {"code"} error never are.
 */
export function isTransientUpdateError(error: unknown): boolean {
  if (error !== null && typeof error === 'object' && 'code' in error) return false;
  const text = (error instanceof Error ? error.message : String(error)).toLowerCase();
  if (text.includes('signature') || text.includes('verif')) return false;
  return TRANSIENT_MARKERS.some((marker) => text.includes(marker));
}
