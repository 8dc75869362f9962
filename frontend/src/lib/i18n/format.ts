// Locale-aware number and date formatting in the window's resolved language.

import { resolvedLanguage } from './language.svelte';

/** value formatted by the locale number formatter of the resolved language with the given options. */
export function formatNumber(value: number | bigint, options?: Intl.NumberFormatOptions): string {
  return new Intl.NumberFormat(resolvedLanguage(), options).format(value);
}

// A missing time (null, undefined) or a value of another type gives no date at all;
// in particular null must not become the epoch, which new Date(null) would give.
function toValidDate(value: unknown): Date | null {
  let moment: Date;
  if (value instanceof Date) {
    moment = value;
  } else if (typeof value === 'string') {
    moment = new Date(value);
  } else {
    return null;
  }
  return Number.isNaN(moment.getTime()) ? null : moment;
}

/**
 * A moment as short local date and time: "MM-DD hh:mm", with "YYYY-" in front when its
 * year is not the current year. Takes a Date or a text the date parser reads (RFC 3339);
 * anything that is not a valid date gives the empty text. The layout is fixed; only the
 * digits come from the resolved language's locale. The hour runs 00 to 23.
 */
export function formatDateTime(value: Date | string | null | undefined): string {
  const moment = toValidDate(value);
  if (moment === null) return '';
  const otherYear = moment.getFullYear() !== new Date().getFullYear();
  const formatter = new Intl.DateTimeFormat(resolvedLanguage(), {
    year: otherYear ? 'numeric' : undefined,
    month: '2-digit',
    day: '2-digit',
    hour: '2-digit',
    minute: '2-digit',
    // hourCycle rather than hour12: false, which some engines render as 24:05 after midnight.
    hourCycle: 'h23'
  });
  const parts: Partial<Record<Intl.DateTimeFormatPartTypes, string>> = {};
  for (const part of formatter.formatToParts(moment)) {
    parts[part.type] = part.value;
  }
  const dayAndTime = `${parts.month}-${parts.day} ${parts.hour}:${parts.minute}`;
  return otherYear ? `${parts.year}-${dayAndTime}` : dayAndTime;
}
