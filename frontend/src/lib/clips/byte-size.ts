/** Byte sizes in units of 1,024 (1 KB = 1,024 bytes); MB is the largest unit. */

export type NumberFormatter = (value: number, options?: Intl.NumberFormatOptions) => string;

const KB = 1024;
const MB = 1024 * 1024;

function fixed(value: number, digits: number, formatNumber?: NumberFormatter): string {
  if (!formatNumber) return value.toFixed(digits);
  return formatNumber(value, { minimumFractionDigits: digits, maximumFractionDigits: digits });
}

/**
 * "1023 B", "1.5 KB", "10 KB", "5.0 MB", "20 MB": one fraction digit below ten units, none from
 * there. Without a formatter numbers are written plainly.
 */
export function formatByteSize(bytes: number, formatNumber?: NumberFormatter): string {
  if (bytes < KB) return `${formatNumber ? formatNumber(bytes) : String(bytes)} B`;
  if (bytes < MB) return `${fixed(bytes / KB, bytes < 10 * KB ? 1 : 0, formatNumber)} KB`;
  return `${fixed(bytes / MB, bytes < 10 * MB ? 1 : 0, formatNumber)} MB`;
}
