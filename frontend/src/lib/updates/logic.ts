/**
 * The update logic of the main page: the check with its retries, the remembered update, and the
 * download, install, restart and skip steps, which log their own failures. No user interface:
 * `UpdateController` drives it. One instance per page (see page.ts), so every caller shares the
 * running check.
 */
import { LOG_LEVEL_ERROR, UPDATE_CHECK_TIMEOUT_MS, UPDATE_DOWNLOAD, type DownloadEvent, type Unlisten } from '$lib/ipc';
import type { UpdatePorts } from './ports';
import { forget, readRemembered, remember, type AvailableUpdate } from './remembered';
import { armAutoUpdateCheck } from './schedule';
import { compareVersions, DEVELOPMENT_VERSION, isTransientUpdateError } from './versions';

export const CHECK_ATTEMPTS = 3;
export const RETRY_PAUSE_MS = 1_500;
export const UPDATE_CANCELLED = 'UPDATE_CANCELLED';
export const UPDATE_CHANGED = 'UPDATE_CHANGED';
export const DOWNLOAD_FAILED_TEXT = 'Update download failed';

export type UpdateOperation = 'check' | 'download' | 'install' | 'relaunch' | 'release notes';

export type UpdateCheckResult =
  | { kind: 'unsupported'; currentVersion: string }
  | { kind: 'current'; currentVersion: string }
  | { kind: 'skipped'; currentVersion: string; version: string }
  | { kind: 'available'; update: AvailableUpdate };

/** The text of a failure for the log: an exception's stack (with its message), else the value. */
export function failureDetail(error: unknown): string {
  if (error instanceof Error) {
    const headline = `${error.name}: ${error.message}`;
    if (!error.stack) return headline;
    // WebKit's stack lists only the frames; the message must still reach the log.
    return error.stack.includes(error.message) ? error.stack : `${headline}\n${error.stack}`;
  }
  if (typeof error === 'string') return error;
  try {
    return JSON.stringify(error) ?? String(error);
  } catch {
    return String(error);
  }
}

/** The {"code": "UPDATE_CHANGED"} object for that bare text; anything else unchanged. */
function withChangedCode(error: unknown): unknown {
  return error === UPDATE_CHANGED ? { code: UPDATE_CHANGED } : error;
}

const UNSUPPORTED = { code: 'UPDATE_UNSUPPORTED' };

export function createUpdateLogic(ports: UpdatePorts) {
  let runningCheck: Promise<UpdateCheckResult> | null = null;

  function pause(ms: number): Promise<void> {
    return new Promise((resolve) => ports.clock.setTimeout(resolve, ms));
  }

  async function logUpdateFailure(operation: UpdateOperation, error: unknown): Promise<void> {
    if (!ports.insideShell()) return;
    try {
      await ports.writeLog(LOG_LEVEL_ERROR, `updater ${operation} failed: ${failureDetail(error)}`);
    } catch {
      // The log is where failures go; a failure to write it has nowhere else to be reported.
    }
  }

  async function currentAppVersion(): Promise<string> {
    return ports.insideShell() ? ports.appVersion() : DEVELOPMENT_VERSION;
  }

  /** Closes the shell's update handle; a failed close only leaks the handle until the page goes. */
  function release(rid: number): Promise<unknown> {
    return ports.closeResource(rid).catch(() => null);
  }

  async function askWithRetries() {
    for (let attempt = 1; ; attempt += 1) {
      try {
        return await ports.checkUpdate(UPDATE_CHECK_TIMEOUT_MS);
      } catch (error) {
        if (attempt < CHECK_ATTEMPTS && isTransientUpdateError(error)) {
          await pause(RETRY_PAUSE_MS * attempt);
          continue;
        }
        await logUpdateFailure('check', error);
        throw error;
      }
    }
  }

  async function runCheck(): Promise<UpdateCheckResult> {
    const currentVersion = await currentAppVersion();
    if (!ports.insideShell()) return { kind: 'unsupported', currentVersion };
    await ports.recordUpdateCheck();
    const found = await askWithRetries();
    const storage = ports.storage();
    if (found === null) {
      forget(storage);
      return { kind: 'current', currentVersion };
    }
    if (compareVersions(found.version, currentVersion) <= 0) {
      await release(found.rid);
      forget(storage);
      return { kind: 'current', currentVersion };
    }
    const update: AvailableUpdate = {
      version: found.version,
      currentVersion: found.currentVersion,
      date: found.date ?? null,
      notes: (found.body ?? '').trim()
    };
    await release(found.rid);
    const settings = await ports.getSettings();
    if (settings.skipped_update_version === update.version) {
      forget(storage);
      return { kind: 'skipped', currentVersion, version: update.version };
    }
    remember(storage, update);
    return { kind: 'available', update };
  }

  /** One check; while it runs, every further call receives the same promise. */
  function checkForUpdate(): Promise<UpdateCheckResult> {
    runningCheck ??= runCheck().finally(() => {
      runningCheck = null;
    });
    return runningCheck;
  }

  /** The remembered update while it is newer than currentVersion; otherwise it is removed. */
  function cachedAvailableUpdate(currentVersion: string): AvailableUpdate | null {
    const storage = ports.storage();
    const update = readRemembered(storage);
    if (update && currentVersion !== '' && compareVersions(update.version, currentVersion) > 0) return update;
    forget(storage);
    return null;
  }

  /**
   * Downloads the version through the back end; resolves once the package is verified and kept.
   * Progress is a percentage, or null while the size is unknown.
   */
  async function downloadUpdate(version: string, onProgress: (percent: number | null) => void): Promise<void> {
    if (!ports.insideShell()) throw UNSUPPORTED;
    const requestId = ports.randomId();
    onProgress(null);
    let unlisten: Unlisten | null = null;
    try {
      let settle!: { resolve: () => void; reject: (error: unknown) => void };
      const outcome = new Promise<void>((resolve, reject) => {
        settle = { resolve, reject };
      });
      // An outcome may arrive while the start command is still answering; it is awaited below.
      outcome.catch(() => undefined);
      unlisten = await ports.listen<DownloadEvent>(UPDATE_DOWNLOAD, ({ payload }) => {
        if (payload?.requestId !== requestId) return;
        if (payload.kind === 'progress') onProgress(payload.percent ?? null);
        else if (payload.kind === 'finished') settle.resolve();
        else settle.reject(payload.error ?? DOWNLOAD_FAILED_TEXT);
      });
      await ports.startUpdateDownload(version, requestId);
      await outcome;
    } catch (error) {
      if (error !== UPDATE_CANCELLED) await logUpdateFailure('download', error);
      throw withChangedCode(error);
    } finally {
      await unlisten?.().catch(() => undefined);
    }
  }

  async function installUpdate(version: string): Promise<void> {
    if (!ports.insideShell()) throw UNSUPPORTED;
    try {
      await ports.installDownloadedUpdate(version);
    } catch (error) {
      await logUpdateFailure('install', error);
      throw withChangedCode(error);
    }
    forget(ports.storage());
  }

  async function relaunchApp(): Promise<void> {
    try {
      await ports.restartProcess();
    } catch (error) {
      await logUpdateFailure('relaunch', error);
      throw error;
    }
  }

  async function skipUpdate(update: AvailableUpdate): Promise<void> {
    await ports.skipUpdateVersion(update.version);
    forget(ports.storage());
  }

  return {
    currentAppVersion,
    checkForUpdate,
    cachedAvailableUpdate,
    downloadUpdate,
    cancelUpdateDownload: () => ports.cancelUpdateDownload(),
    discardDownloadedUpdate: () => ports.discardDownloadedUpdate(),
    installUpdate,
    relaunchApp,
    skipUpdate,
    openReleasePage: () => ports.openReleasePage(),
    scheduleAutoUpdateCheck: () => armAutoUpdateCheck(ports, checkForUpdate),
    compareVersions,
    isTransientUpdateError,
    logUpdateFailure
  };
}

export type UpdateLogic = ReturnType<typeof createUpdateLogic>;
