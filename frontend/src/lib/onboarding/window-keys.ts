/**
 * The keys the guide takes from the whole window while it is shown: Escape finishes on the last
 * step, digits pick a sandbox row while practising. Pure; the guide runs the result.
 */
import type { GuideStep } from './sandbox';

export interface GuideWindowContext {
  step: GuideStep;
  languageMenuOpen: boolean;
  /** The key went to a text field (the mock paste target): typed digits stay text. */
  fromTextField: boolean;
  /** Something else handled the key already. */
  handled: boolean;
}

export type GuideWindowAction = { kind: 'finish' } | { kind: 'select-row'; index: number };

export function guideWindowKey(event: { key: string }, context: GuideWindowContext): GuideWindowAction | null {
  if (context.handled || context.languageMenuOpen) return null;
  if (event.key === 'Escape' && context.step === 'auto_paste') return { kind: 'finish' };
  if (context.step === 'practice' && !context.fromTextField && ['1', '2', '3'].includes(event.key)) {
    return { kind: 'select-row', index: Number(event.key) - 1 };
  }
  return null;
}
