/**
 * What the onboarding guide does, without its markup: steps, the sandbox's selection and pages,
 * the mock paste target, the native preview of an example, progress saves and finishing, and the
 * language menu's choice. The commands, the window's language and the page's focus are injected.
 *
 * Once finishing has begun nothing else moves: step changes, selections, sandbox keys and
 * progress saves are refused until a failed finish gives the guide back.
 */
import { translate } from '$lib/i18n';
import { errorText } from '$lib/ipc';
import type { LanguagePreference, OnboardingExample, OnboardingState, PreviewOutcome } from '$lib/ipc';
import { finishedRecord, jsonCopy, progressRecord, withVisited } from './progress';
import { clampPage, isGuideStep, neighbourStep, rowTextKey, sandboxRows, type GuideStep } from './sandbox';
import { sandboxKey } from './sandbox-keys';
import { SaveChain } from './save-chain';
import { guideWindowKey, type GuideWindowContext } from './window-keys';

export type GuideMode = 'first_run' | 'quick_start';

export interface GuideCommands {
  saveOnboardingState(state: OnboardingState): Promise<OnboardingState>;
  previewOnboardingExample(example: OnboardingExample, open: boolean): Promise<PreviewOutcome>;
  setLanguagePreference(language: LanguagePreference): Promise<unknown>;
}

/** The window's language: the preference in force and a way to apply one. */
export interface GuideLanguage {
  current(): LanguagePreference;
  apply(preference: LanguagePreference): void;
}

export interface GuideUi {
  /** Resolves after the screen has updated. */
  afterRender(): Promise<void>;
  focusSandbox(): void;
}

export interface GuideOptions {
  initial: OnboardingState;
  mode: GuideMode;
  commands: GuideCommands;
  language: GuideLanguage;
  ui: GuideUi;
  onfinish: (openSettings: boolean) => void;
}

export class GuideController {
  guideState = $state.raw<OnboardingState>({ completed_revision: null, current_step: null, visited_steps: [], selected_example: null });
  step = $state<GuideStep>('overview');
  selectedExample = $state<OnboardingExample>('image');
  sandboxPage = $state(1);
  targetText = $state('');
  targetShowsImage = $state(false);
  errorMessage = $state('');
  previewOpen = $state(false);
  finishing = $state(false);

  readonly mode: GuideMode;
  readonly #commands: GuideCommands;
  readonly #language: GuideLanguage;
  readonly #ui: GuideUi;
  readonly #onfinish: (openSettings: boolean) => void;
  readonly #saves = new SaveChain();
  readonly #initialStep: GuideStep;

  constructor(options: GuideOptions) {
    this.mode = options.mode;
    this.#commands = options.commands;
    this.#language = options.language;
    this.#ui = options.ui;
    this.#onfinish = options.onfinish;
    this.guideState = jsonCopy(options.initial);
    this.#initialStep = isGuideStep(options.initial.current_step) ? options.initial.current_step : 'overview';
    this.step = this.#initialStep;
    this.selectedExample = options.initial.selected_example ?? 'image';
  }

  get rows(): OnboardingExample[] {
    return sandboxRows(this.sandboxPage);
  }

  get isLastStep(): boolean {
    return this.step === 'auto_paste';
  }

  /** Shows the starting step; nothing is saved. */
  show(): Promise<void> {
    return this.goToStep(this.#initialStep, false);
  }

  /**
   * Saves the progress as it is now, after the saves before it. Rejects with the failure in
   * "first_run"; in "quick_start" (and while finishing) it sends nothing and resolves.
   */
  saveProgress(): Promise<void> {
    if (this.mode !== 'first_run' || this.finishing) return Promise.resolve();
    const record = progressRecord(this.guideState, this.step, this.selectedExample);
    return this.#saves
      .run(() => this.#commands.saveOnboardingState(record))
      .then((stored) => {
        this.guideState = stored;
      });
  }

  async goToStep(target: GuideStep, save = true): Promise<void> {
    if (this.finishing) return;
    if (this.step === 'practice' && target !== 'practice') await this.closePreview();
    if (this.finishing) return;
    this.step = target;
    if (!this.guideState.visited_steps.includes(target)) {
      this.guideState = { ...this.guideState, visited_steps: withVisited(this.guideState.visited_steps, target) };
    }
    const saved = save ? this.#reportFailure(this.saveProgress()) : Promise.resolve();
    await this.#ui.afterRender();
    if (target === 'practice' && this.step === 'practice') this.#ui.focusSandbox();
    await saved;
  }

  previous(): Promise<void> {
    const target = neighbourStep(this.step, -1);
    return target ? this.goToStep(target) : Promise.resolve();
  }

  next(): Promise<void> {
    const target = neighbourStep(this.step, 1);
    return target ? this.goToStep(target) : Promise.resolve();
  }

  async selectExample(kind: OnboardingExample): Promise<void> {
    if (this.finishing) return;
    await this.closePreview();
    if (this.finishing) return;
    this.selectedExample = kind;
    await this.#reportFailure(this.saveProgress());
  }

  /** Turns to `page` (limited to the sandbox's pages) and selects its first or last row. */
  async turnPage(page: number, row: 'first' | 'last'): Promise<void> {
    if (this.finishing) return;
    const target = clampPage(page);
    if (target === this.sandboxPage) return;
    this.sandboxPage = target;
    const rows = sandboxRows(target);
    await this.selectExample(row === 'first' ? rows[0] : rows[rows.length - 1]);
  }

  /** Selects the row at `index` of the page shown. */
  selectRow(index: number): Promise<void> {
    const kind = this.rows[index];
    return kind ? this.selectExample(kind) : Promise.resolve();
  }

  /** A key pressed on the sandbox list; true when the key was the sandbox's. */
  sandboxKey(event: { key: string; code?: string }): boolean {
    const action = sandboxKey(event, { page: this.sandboxPage, selected: this.selectedExample });
    if (!action) return false;
    if (this.finishing) return true;
    switch (action.kind) {
      case 'select':
        if (action.page !== this.sandboxPage) this.sandboxPage = action.page;
        void this.selectExample(action.example);
        break;
      case 'toggle-preview':
        void this.togglePreview();
        break;
      case 'paste':
        this.pasteIntoTarget();
        break;
    }
    return true;
  }

  /** A key no one handled, seen by the window; true when the guide took it. */
  windowKey(event: { key: string }, context: Omit<GuideWindowContext, 'step'>): boolean {
    const action = guideWindowKey(event, { ...context, step: this.step });
    if (!action) return false;
    if (action.kind === 'finish') void this.finish();
    else void this.selectRow(action.index);
    return true;
  }

  /** Enter in the sandbox: the selected example lands in the mock target. */
  pasteIntoTarget(): void {
    if (this.finishing) return;
    this.targetShowsImage = this.selectedExample === 'image';
    this.targetText = this.targetShowsImage ? '' : translate(rowTextKey(this.selectedExample, this.sandboxPage));
  }

  async togglePreview(): Promise<void> {
    if (this.finishing) return;
    try {
      const outcome = await this.#commands.previewOnboardingExample(this.selectedExample, !this.previewOpen);
      this.previewOpen = outcome === 'native_opened';
    } catch (error) {
      this.errorMessage = errorText(error);
    }
  }

  /** Closes a preview the guide opened; a failure to close is ignored. */
  async closePreview(): Promise<void> {
    if (!this.previewOpen) return;
    try {
      await this.#commands.previewOnboardingExample(this.selectedExample, false);
    } catch {
      // The preview counts as closed either way; the next toggle opens a new one.
    }
    this.previewOpen = false;
  }

  /** The window got the focus back: a native preview has closed. */
  windowFocused(): boolean {
    if (!this.previewOpen) return false;
    this.previewOpen = false;
    return this.step === 'practice';
  }

  /** Ends the guide: in "first_run" the finished record is written after every queued save. */
  async finish(): Promise<void> {
    if (this.finishing) return;
    this.finishing = true;
    if (this.mode === 'first_run') {
      try {
        await this.#saves.settled();
        const record = finishedRecord(this.guideState);
        this.guideState = await this.#saves.run(() => this.#commands.saveOnboardingState(record));
      } catch (error) {
        this.errorMessage = errorText(error);
        this.finishing = false;
        return;
      }
    }
    this.#onfinish(this.mode === 'quick_start');
  }

  /** The language menu's choice; a failure puts the previous preference back. */
  async chooseLanguage(choice: LanguagePreference): Promise<void> {
    const previous = this.#language.current();
    try {
      await this.#commands.setLanguagePreference(choice);
      this.#language.apply(choice);
    } catch (error) {
      this.#language.apply(previous);
      this.errorMessage = errorText(error);
    }
  }

  #reportFailure(save: Promise<void>): Promise<void> {
    return save.catch((error: unknown) => {
      this.errorMessage = errorText(error);
    });
  }
}
