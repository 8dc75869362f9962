import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { formatDateTime, formatNumber, setResolvedLanguage, type Language } from './index';

const both: Language[] = ['en', 'zh-CN'];

afterEach(() => {
  setResolvedLanguage('en');
  vi.useRealTimers();
});

describe('formatNumber', () => {
  it.each(both)('groups thousands in %s', (language) => {
    setResolvedLanguage(language);
    expect(formatNumber(1234)).toBe('1,234');
    expect(formatNumber(1234567)).toBe('1,234,567');
  });

  it.each(both)('applies the formatter options in %s', (language) => {
    setResolvedLanguage(language);
    expect(formatNumber(1.5, { minimumFractionDigits: 1, maximumFractionDigits: 1 })).toBe('1.5');
    expect(formatNumber(10.24, { maximumFractionDigits: 0 })).toBe('10');
  });
});

describe('formatDateTime', () => {
  // Moments are built in local time, the zone the formatter writes in, so the cases hold
  // in every time zone. "Now" is fixed in the middle of 2024.
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ['Date'] });
    vi.setSystemTime(new Date(2024, 5, 15, 12, 0));
  });

  const cases: [string, Date | string | null | undefined, string][] = [
    ['a moment of the current year', new Date(2024, 2, 3, 9, 5), '03-03 09:05'],
    ['a moment of an earlier year', new Date(2023, 2, 3, 9, 5), '2023-03-03 09:05'],
    ['a moment of a later year', new Date(2025, 11, 31, 23, 59), '2025-12-31 23:59'],
    // Formatting with hour12: false gives "24:05" here in some engines.
    ['five past midnight', new Date(2024, 2, 3, 0, 5), '03-03 00:05'],
    ['midnight exactly', new Date(2024, 0, 1, 0, 0), '01-01 00:00'],
    ['noon', new Date(2024, 6, 4, 12, 30), '07-04 12:30'],
    ['an RFC 3339 text', new Date(2024, 2, 3, 9, 5).toISOString(), '03-03 09:05'],
    ['an RFC 3339 text with six fraction digits', new Date(2024, 2, 3, 9, 5).toISOString().replace('.000Z', '.000123Z'), '03-03 09:05'],
    ['a text that is not a date', 'not a date', ''],
    ['the empty text', '', ''],
    ['an invalid date', new Date(Number.NaN), ''],
    // A missing time must not be read as the epoch (01-01 of 1970).
    ['null', null, ''],
    ['undefined', undefined, '']
  ];

  it.each(both.flatMap((language) => cases.map(([name, value, expected]) => [language, name, value, expected] as const)))(
    '%s: %s',
    (language, _name, value, expected) => {
      setResolvedLanguage(language);
      expect(formatDateTime(value)).toBe(expected);
    }
  );

  it('compares years in local time at the turn of the year', () => {
    vi.setSystemTime(new Date(2025, 0, 1, 0, 30));
    expect(formatDateTime(new Date(2024, 11, 31, 23, 59))).toBe('2024-12-31 23:59');
    expect(formatDateTime(new Date(2025, 0, 1, 0, 10))).toBe('01-01 00:10');
  });

  it.each([0, 12345, true, {}])('gives the empty text for the non-date value %s', (value) => {
    expect(formatDateTime(value as unknown as string)).toBe('');
  });
});
