/**
 * One per main page: the update phase, the offered update and the actions the user can take.
 * The Settings view hydrates it on its first load; the updates section renders it through
 * `viewModel`; the application menu's "Updates…" runs check. It outlives the Settings view.
 */
import { getContext, setContext } from 'svelte';
import { errorCode } from '$lib/ipc';
import { UPDATE_CANCELLED, UPDATE_CHANGED, type UpdateLogic } from './logic';
import { pageUpdateLogic } from './page';
import type { AvailableUpdate } from './remembered';
import { UNKNOWN_VERSION } from './versions';

export type UpdatePhase = 'idle' | 'checking' | 'current' | 'skipped' | 'downloading' | 'downloaded' | 'installing' | 'error';
export type UpdateErrorSource = 'check' | 'download' | 'install' | 'relaunch' | 'unsupported';
export type UpdateDisplayStatus = 'available' | 'current' | 'skipped';

type ControllerLogic = Pick<
  UpdateLogic,
  | 'currentAppVersion'
  | 'checkForUpdate'
  | 'cachedAvailableUpdate'
  | 'downloadUpdate'
  | 'cancelUpdateDownload'
  | 'discardDownloadedUpdate'
  | 'installUpdate'
  | 'relaunchApp'
  | 'skipUpdate'
>;

/** Whether a failure is the end of a cancelled or superseded download (not an error to show). */
function isCancellation(error: unknown): boolean {
  return error === UPDATE_CANCELLED;
}

export class UpdateController {
  #phase = $state<UpdatePhase>('idle');
  #update = $state<AvailableUpdate | null>(null);
  #progress = $state<number | null>(null);
  #errorReason = $state<unknown>(null);
  #errorSource = $state<UpdateErrorSource | null>(null);
  #appVersion = $state('…');
  #skippedVersion = $state<string | null>(null);
  #displayStatus = $state<UpdateDisplayStatus | null>(null);
  #checksCompleted = $state(0);
  #busy = false;
  #hydrated = false;
  #download: Promise<void> | null = null;
  readonly #logic: ControllerLogic;

  constructor(logic: ControllerLogic = pageUpdateLogic()) {
    this.#logic = logic;
  }

  get phase(): UpdatePhase {
    return this.#phase;
  }
  get update(): AvailableUpdate | null {
    return this.#update;
  }
  get progress(): number | null {
    return this.#progress;
  }
  get errorReason(): unknown {
    return this.#errorReason;
  }
  get errorSource(): UpdateErrorSource | null {
    return this.#errorSource;
  }
  get appVersion(): string {
    return this.#appVersion;
  }
  get skippedVersion(): string | null {
    return this.#skippedVersion;
  }
  get displayStatus(): UpdateDisplayStatus | null {
    return this.#displayStatus;
  }
  /** Counts the checks that have ended (any outcome); the Settings view refreshes its stamp on each. */
  get checksCompleted(): number {
    return this.#checksCompleted;
  }
  get hydrated(): boolean {
    return this.#hydrated;
  }
  /** A download or an install (with its restart) is running. */
  get busy(): boolean {
    return this.#phase === 'downloading' || this.#phase === 'installing';
  }

  /** Once per page: the running version, and the update an earlier check remembered. */
  async hydrate(): Promise<void> {
    if (this.#hydrated) return;
    this.#hydrated = true;
    try {
      this.#appVersion = await this.#logic.currentAppVersion();
    } catch {
      this.#appVersion = UNKNOWN_VERSION;
    }
    if (this.#phase === 'idle' && this.#update === null) {
      const remembered = this.#logic.cachedAvailableUpdate(this.#appVersion);
      if (remembered) {
        this.#update = remembered;
        this.#displayStatus = 'available';
      }
    }
  }

  async check(): Promise<void> {
    if (this.#phase === 'checking' || this.#busy) return;
    const previousVersion = this.#update?.version ?? null;
    const previousPhase = this.#phase;
    this.#phase = 'checking';
    this.#clearError();
    try {
      await this.#applyCheck(previousVersion, previousPhase);
    } finally {
      this.#checksCompleted += 1;
    }
  }

  async #applyCheck(previousVersion: string | null, previousPhase: UpdatePhase): Promise<void> {
    let result;
    try {
      result = await this.#logic.checkForUpdate();
    } catch (error) {
      this.#fail('check', error);
      return;
    }
    switch (result.kind) {
      case 'available': {
        const found = result.update;
        this.#appVersion = found.currentVersion;
        this.#update = found;
        if (previousVersion !== null && previousVersion !== found.version) await this.#discard();
        this.#displayStatus = 'available';
        this.#phase = previousPhase === 'downloaded' && previousVersion === found.version ? 'downloaded' : 'idle';
        break;
      }
      case 'current':
        await this.#discard();
        this.#appVersion = result.currentVersion;
        this.#update = null;
        this.#displayStatus = 'current';
        this.#phase = 'current';
        break;
      case 'skipped':
        await this.#discard();
        this.#appVersion = result.currentVersion;
        this.#update = null;
        this.#skippedVersion = result.version;
        this.#displayStatus = 'skipped';
        this.#phase = 'skipped';
        break;
      case 'unsupported':
        this.#appVersion = result.currentVersion;
        this.#phase = 'error';
        this.#errorSource = 'unsupported';
        break;
    }
  }

  async download(): Promise<void> {
    const update = this.#update;
    if (!update || this.#busy) return;
    this.#busy = true;
    this.#phase = 'downloading';
    this.#progress = null;
    this.#clearError();
    let changed = false;
    const running = this.#logic.downloadUpdate(update.version, (percent) => {
      this.#progress = percent;
    });
    this.#download = running;
    try {
      await running;
      this.#phase = 'downloaded';
    } catch (error) {
      if (isCancellation(error)) {
        this.#phase = 'idle';
      } else if (errorCode(error) === UPDATE_CHANGED) {
        this.#update = null;
        this.#displayStatus = null;
        changed = true;
      } else {
        this.#fail('download', error);
      }
    } finally {
      this.#download = null;
      this.#busy = false;
    }
    if (changed) await this.check();
  }

  /** Stops the running download; the download's own ending returns the phase to "idle". */
  async cancel(): Promise<void> {
    if (this.#phase !== 'downloading') return;
    const running = this.#download;
    try {
      await this.#logic.cancelUpdateDownload();
      await running;
    } catch (error) {
      // The download action handles its own endings; only other failures are the cancel's.
      if (!isCancellation(error) && errorCode(error) !== UPDATE_CHANGED) this.#fail('download', error);
    }
  }

  async install(): Promise<void> {
    const update = this.#update;
    if (!update || this.#busy || this.#phase !== 'downloaded') return;
    this.#busy = true;
    this.#phase = 'installing';
    this.#clearError();
    try {
      try {
        await this.#logic.installUpdate(update.version);
      } catch (error) {
        this.#fail('install', error);
        return;
      }
      await this.#relaunch();
    } finally {
      this.#busy = false;
    }
  }

  /**
   * Skips the offered version. The version is stored first and the package dropped after, so a
   * failed store leaves everything as it was; the failure is passed on for the caller to show.
   */
  async skip(): Promise<void> {
    const update = this.#update;
    if (!update || this.#busy) return;
    this.#busy = true;
    try {
      await this.#logic.skipUpdate(update);
      await this.#discard();
      this.#skippedVersion = update.version;
      this.#update = null;
      this.#displayStatus = 'skipped';
      this.#phase = 'skipped';
    } finally {
      this.#busy = false;
    }
  }

  async retry(): Promise<void> {
    if (this.#busy) return;
    if (this.#errorSource === 'relaunch') {
      this.#busy = true;
      this.#phase = 'installing';
      this.#clearError();
      try {
        await this.#relaunch();
      } finally {
        this.#busy = false;
      }
    } else if (this.#errorSource === 'install' && this.#update) {
      this.#phase = 'downloaded';
      await this.install();
    } else if (this.#errorSource === 'download' && this.#update) {
      await this.download();
    } else {
      await this.check();
    }
  }

  async #relaunch(): Promise<void> {
    try {
      await this.#logic.relaunchApp();
    } catch (error) {
      this.#fail('relaunch', error);
    }
  }

  /** Drops the back end's downloaded package; a failure leaves nothing to mend. */
  async #discard(): Promise<void> {
    try {
      await this.#logic.discardDownloadedUpdate();
    } catch {
      // Nothing stored, or the state is gone: either way no package is kept for this page.
    }
  }

  #clearError(): void {
    this.#errorReason = null;
    this.#errorSource = null;
  }

  #fail(source: UpdateErrorSource, error: unknown): void {
    this.#phase = 'error';
    this.#errorReason = error;
    this.#errorSource = source;
  }
}

const CONTEXT_KEY = Symbol('update-controller');

/** Makes controller the one the page's components below find (called by the main page). */
export function provideUpdateController(controller: UpdateController): UpdateController {
  return setContext(CONTEXT_KEY, controller);
}

/** The page's controller; a component outside a main page gets a fresh one of its own. */
export function useUpdateController(): UpdateController {
  return getContext<UpdateController | undefined>(CONTEXT_KEY) ?? new UpdateController();
}
