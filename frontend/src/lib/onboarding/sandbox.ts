/**
 * The guide's fixed parts: its three steps, the sandbox's three examples and three pages, and the
 * texts of the sandbox rows. Pure; the guide component reads them.
 */
import type { MessageKey } from '$lib/i18n';
import type { OnboardingExample, OnboardingStep } from '$lib/ipc';

/** The steps the guide shows, in order; the other stored step names are never shown. */
export const GUIDE_STEPS = ['overview', 'practice', 'auto_paste'] as const;
export type GuideStep = (typeof GUIDE_STEPS)[number];

export const EXAMPLES: readonly OnboardingExample[] = ['image', 'text', 'link'];
export const SANDBOX_PAGES = 3;

export function isGuideStep(step: OnboardingStep | null | undefined): step is GuideStep {
  return (GUIDE_STEPS as readonly string[]).includes(step ?? '');
}

/** Position of a step, from 1. */
export function stepPosition(step: GuideStep): number {
  return GUIDE_STEPS.indexOf(step) + 1;
}

/** The step `delta` places away, or null past either end. */
export function neighbourStep(step: GuideStep, delta: 1 | -1): GuideStep | null {
  return GUIDE_STEPS[GUIDE_STEPS.indexOf(step) + delta] ?? null;
}

/** The page limited to the sandbox's pages. */
export function clampPage(page: number): number {
  return Math.min(SANDBOX_PAGES, Math.max(1, Math.trunc(page)));
}

/** The rows of a sandbox page: the examples rotated left by page − 1. */
export function sandboxRows(page: number): OnboardingExample[] {
  const shift = clampPage(page) - 1;
  return EXAMPLES.map((_, index) => EXAMPLES[(index + shift) % EXAMPLES.length]);
}

export function exampleLabelKey(kind: OnboardingExample): MessageKey {
  return `onboarding.example.${kind}`;
}

/** The catalogue key of a row's text: the example's label, but older texts further back. */
export function rowTextKey(kind: OnboardingExample, page: number): MessageKey {
  if (kind === 'text' && page === 2) return 'onboarding.practice.page2.text';
  if (kind === 'text' && page === 3) return 'onboarding.practice.page3.text';
  return exampleLabelKey(kind);
}

export function stepNameKey(step: GuideStep): MessageKey {
  return `onboarding.step.${step}`;
}
