/**
 * The records the guide writes with "save_onboarding_state": its progress after a step change or
 * a selection, and the finished record. Both keep every key of the record the guide holds, also
 * keys this version does not know, so a newer version's fields survive an older guide.
 */
import type { OnboardingExample, OnboardingState, OnboardingStep } from '$lib/ipc';

/** The visited steps with `step` added at the end when it is missing (a new list). */
export function withVisited(visited: readonly OnboardingStep[], step: OnboardingStep): OnboardingStep[] {
  return visited.includes(step) ? [...visited] : [...visited, step];
}

/** The unfinished record for the guide's step and selection as they are now. */
export function progressRecord(held: OnboardingState, step: OnboardingStep, selected: OnboardingExample): OnboardingState {
  return {
    ...jsonCopy(held),
    completed_revision: null,
    current_step: step,
    visited_steps: withVisited(held.visited_steps ?? [], step),
    selected_example: selected
  };
}

/** The record that marks the guide finished. */
export function finishedRecord(held: OnboardingState): OnboardingState {
  return {
    ...jsonCopy(held),
    completed_revision: 1,
    current_step: null,
    visited_steps: [],
    selected_example: null
  };
}

/** A deep copy of a JSON record (also of a reactive proxy, which structuredClone refuses). */
export function jsonCopy<T>(record: T): T {
  return JSON.parse(JSON.stringify(record)) as T;
}
