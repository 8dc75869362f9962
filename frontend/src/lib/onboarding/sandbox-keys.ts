/**
 * The sandbox list's keys as a reducer: the key and where the sandbox stands in, what to do out.
 * Pure; the guide runs the result.
 */
import type { OnboardingExample } from '$lib/ipc';
import { SANDBOX_PAGES, sandboxRows } from './sandbox';

export interface SandboxPosition {
  page: number;
  selected: OnboardingExample;
}

export type SandboxAction =
  /** Select `example` on `page` (the page may be the current one). */
  | { kind: 'select'; page: number; example: OnboardingExample }
  | { kind: 'toggle-preview' }
  | { kind: 'paste' }
  /** The key is the sandbox's, but there is nowhere to go (page 1's first row going up…). */
  | { kind: 'none' };

function onPage(page: number, row: 'first' | 'last'): SandboxAction {
  if (page < 1 || page > SANDBOX_PAGES) return { kind: 'none' };
  const rows = sandboxRows(page);
  return { kind: 'select', page, example: row === 'first' ? rows[0] : rows[rows.length - 1] };
}

/** The action of a key pressed on the sandbox list, or null when the key is not the sandbox's. */
export function sandboxKey(event: { key: string; code?: string }, position: SandboxPosition): SandboxAction | null {
  const { page, selected } = position;
  const rows = sandboxRows(page);
  const index = rows.indexOf(selected);
  switch (event.key) {
    case 'ArrowDown':
      return index >= 0 && index < rows.length - 1 ? { kind: 'select', page, example: rows[index + 1] } : onPage(page + 1, 'first');
    case 'ArrowUp':
      return index > 0 ? { kind: 'select', page, example: rows[index - 1] } : onPage(page - 1, 'last');
    case 'ArrowLeft':
    case 'PageUp':
      return onPage(page - 1, 'last');
    case 'ArrowRight':
    case 'PageDown':
      return onPage(page + 1, 'first');
    case '1':
    case '2':
    case '3':
      return { kind: 'select', page, example: rows[Number(event.key) - 1] };
    case 'Enter':
      return { kind: 'paste' };
    case ' ':
      return { kind: 'toggle-preview' };
  }
  if (event.code === 'Space') return { kind: 'toggle-preview' };
  return null;
}
