/**
 * The found update that local storage remembers across pages and windows
 * ("jorvabel.available-update"), and its shape check.
 */
import type { KeyValueStorage } from './ports';

export const AVAILABLE_UPDATE_KEY = 'jorvabel.available-update';

/** A found update; also its stored form. */
export interface AvailableUpdate {
  /** The version the update service offers. */
  version: string;
  /** The running version as the update service reported it. */
  currentVersion: string;
  /** The release date from the update manifest, null when absent. */
  date: string | null;
  /** The manifest's release notes without surrounding white space; empty when absent. */
  notes: string;
}

export function isAvailableUpdate(value: unknown): value is AvailableUpdate {
  if (value === null || typeof value !== 'object' || Array.isArray(value)) return false;
  const record = value as Record<string, unknown>;
  return (
    typeof record.version === 'string' &&
    typeof record.currentVersion === 'string' &&
    (record.date === null || typeof record.date === 'string') &&
    typeof record.notes === 'string'
  );
}

/** The stored update; null when there is none or what is stored is not one. */
export function readRemembered(storage: KeyValueStorage | null): AvailableUpdate | null {
  const text = storage?.getItem(AVAILABLE_UPDATE_KEY) ?? null;
  if (text === null) return null;
  try {
    const value: unknown = JSON.parse(text);
    return isAvailableUpdate(value) ? value : null;
  } catch {
    // Unparsable text counts as no update; the caller removes it.
    return null;
  }
}

export function remember(storage: KeyValueStorage | null, update: AvailableUpdate): void {
  storage?.setItem(AVAILABLE_UPDATE_KEY, JSON.stringify(update));
}

export function forget(storage: KeyValueStorage | null): void {
  storage?.removeItem(AVAILABLE_UPDATE_KEY);
}
