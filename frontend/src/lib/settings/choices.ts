/**
 * The choice lists of the settings view: select value ↔ record value, and the labels. A numeric
 * choice is stored as the number and "none" as null; the select shows "none" for null and the
 * number's text otherwise.
 */
import { formatNumber, translate } from '$lib/i18n';

export interface Choice {
  value: string;
  label: string;
}

export const RETENTION_VALUES = ['1', '7', '30', '90', '365', 'none'] as const;
export const HISTORY_LIMIT_VALUES = ['100', '500', '1000', '5000', 'none'] as const;

/** The select's value for a numeric setting: "none" for null, else the number's text. */
export function choiceOf(value: number | null): string {
  return value === null ? 'none' : String(value);
}

/** The record's value for a select value: null for "none", else the number. */
export function valueOf(choice: string): number | null {
  if (choice === 'none') return null;
  const number = Number(choice);
  if (!Number.isInteger(number) || number <= 0) throw new Error(`not a choice: ${choice}`);
  return number;
}

function retentionLabel(value: string): string {
  if (value === 'none') return translate('settings.forever');
  if (value === '365') return translate('settings.year');
  const count = Number(value);
  // "1 day", not "1 days".
  return translate(count === 1 ? 'settings.day' : 'settings.days', { count: formatNumber(count) });
}

function limitLabel(value: string): string {
  if (value === 'none') return translate('settings.unlimited');
  return translate('settings.items', { count: formatNumber(Number(value)) });
}

/** The retention choices in the window's language. */
export function retentionChoices(): Choice[] {
  return RETENTION_VALUES.map((value) => ({ value, label: retentionLabel(value) }));
}

/** The history-limit choices in the window's language. */
export function historyLimitChoices(): Choice[] {
  return HISTORY_LIMIT_VALUES.map((value) => ({ value, label: limitLabel(value) }));
}

export function themeChoices(): Choice[] {
  return [
    { value: 'system', label: translate('settings.followSystem') },
    { value: 'light', label: translate('settings.light') },
    { value: 'dark', label: translate('settings.dark') }
  ];
}

export function languageChoices(): Choice[] {
  return [
    { value: 'system', label: translate('settings.languageSystem') },
    { value: 'zh-CN', label: translate('settings.languageChinese') },
    { value: 'en', label: translate('settings.languageEnglish') }
  ];
}

export function trayClickChoices(): Choice[] {
  return [
    { value: 'recent', label: translate('settings.trayClickRecent') },
    { value: 'history', label: translate('settings.trayClickHistory') }
  ];
}
