/**
 * What the update logic needs from outside: the commands, the event bus, timers, the wall clock,
 * local storage and request ids. `shellUpdatePorts` gives the page's own; tests pass stand-ins.
 */
import {
  appVersion,
  cancelUpdateDownload,
  checkUpdate,
  closeResource,
  discardDownloadedUpdate,
  getSettings,
  installDownloadedUpdate,
  isInsideShell,
  listen,
  openReleasePage,
  recordUpdateCheck,
  restartProcess,
  skipUpdateVersion,
  startUpdateDownload,
  writeLog
} from '$lib/ipc';
import { systemClock, type Clock } from '$lib/time/clock';

/** The part of the Web Storage interface the update logic uses. */
export type KeyValueStorage = Pick<Storage, 'getItem' | 'setItem' | 'removeItem'>;

export interface UpdatePorts {
  insideShell: () => boolean;
  appVersion: typeof appVersion;
  recordUpdateCheck: typeof recordUpdateCheck;
  checkUpdate: typeof checkUpdate;
  closeResource: typeof closeResource;
  getSettings: typeof getSettings;
  skipUpdateVersion: typeof skipUpdateVersion;
  startUpdateDownload: typeof startUpdateDownload;
  cancelUpdateDownload: typeof cancelUpdateDownload;
  discardDownloadedUpdate: typeof discardDownloadedUpdate;
  installDownloadedUpdate: typeof installDownloadedUpdate;
  restartProcess: typeof restartProcess;
  openReleasePage: typeof openReleasePage;
  writeLog: typeof writeLog;
  listen: typeof listen;
  /** Timers (retry pauses, the automatic check's delay). */
  clock: Clock;
  /** Milliseconds since the epoch, for the stored check times. */
  wallNow: () => number;
  /** The origin's local storage, or null where there is none. */
  storage: () => KeyValueStorage | null;
  /** A fresh, unique request id. */
  randomId: () => string;
}

function pageStorage(): KeyValueStorage | null {
  try {
    return typeof localStorage === 'undefined' ? null : localStorage;
  } catch {
    // Storage access can throw where the page is not allowed to keep data; then nothing is kept.
    return null;
  }
}

/** The page's own ports: the IPC client, the page's timers and storage. */
export function shellUpdatePorts(): UpdatePorts {
  return {
    insideShell: isInsideShell,
    appVersion,
    recordUpdateCheck,
    checkUpdate,
    closeResource,
    getSettings,
    skipUpdateVersion,
    startUpdateDownload,
    cancelUpdateDownload,
    discardDownloadedUpdate,
    installDownloadedUpdate,
    restartProcess,
    openReleasePage,
    writeLog,
    listen,
    clock: systemClock,
    wallNow: () => Date.now(),
    storage: pageStorage,
    randomId: () => crypto.randomUUID()
  };
}
