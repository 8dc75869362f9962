/**
 * Boot of the root layout, as plain logic with its collaborators passed in: it decides whether the
 * window shows its page or the start-up failure screen, in which theme and language, and keeps
 * the live theme and language listeners for the life of the window.
 */
import type { BridgeEvent } from '$lib/bridge';
import type { LanguagePreference, Settings, SettingsChangedPayload, StartupFailure, Theme, ThemePreviewPayload } from '$lib/ipc';
import type { Unlisten } from '$lib/ipc/events';

/** Longest wait for the stored settings before the window boots in the system theme and language. */
export const SETTINGS_BOOTSTRAP_TIMEOUT_MS = 3_000;

export type LayoutState =
  | { kind: 'booting' }
  | { kind: 'failed'; failure: StartupFailure }
  | { kind: 'ready' };

export interface Timers {
  setTimeout(callback: () => void, ms: number): unknown;
  clearTimeout(handle: unknown): void;
}

export interface BootDeps {
  listen<T>(name: string, handler: (event: BridgeEvent<T>) => void): Promise<Unlisten>;
  getStartupFailure(): Promise<StartupFailure | null>;
  getSettings(): Promise<Settings>;
  applyTheme(theme: Theme | string | null | undefined): void;
  setLanguage(preference: LanguagePreference): void;
  /** Label of this window, read without a call; null outside the shell. */
  windowLabel(): string | null;
  /** Starts the automatic update check and returns the function that stops it. */
  startAutoUpdateCheck(): () => void;
  timers: Timers;
  warn(message: string, error: unknown): void;
}

/** The record shown when "get_startup_failure" itself fails. */
export const SUBSTITUTE_FAILURE: StartupFailure = {
  kind: 'storage',
  app_version: '',
  database_version: null,
  required_version: null
};

function objectPayload(value: unknown): Record<string, unknown> {
  return value !== null && typeof value === 'object' ? (value as Record<string, unknown>) : {};
}

/** Reads a failure record defensively: missing or mistyped fields become their absent values. */
function normaliseFailure(record: unknown): StartupFailure {
  const fields = objectPayload(record);
  const version = (value: unknown) => (typeof value === 'number' && Number.isFinite(value) ? value : null);
  return {
    kind: typeof fields.kind === 'string' ? fields.kind : 'storage',
    app_version: typeof fields.app_version === 'string' ? fields.app_version : '',
    database_version: version(fields.database_version),
    required_version: version(fields.required_version)
  };
}

/**
 * Runs the boot once and reports each state change through `onState`. Returns the teardown:
 * it marks the boot disposed (late answers change nothing), clears the timer, removes both
 * listeners (a registration that completes later is removed at once) and stops the update check.
 */
export function bootRootLayout(deps: BootDeps, onState: (state: LayoutState) => void): () => void {
  let disposed = false;
  let timer: unknown = null;
  let stopUpdateCheck: (() => void) | null = null;

  const clearTimer = () => {
    if (timer !== null) deps.timers.clearTimeout(timer);
    timer = null;
  };

  const register = <T>(name: string, apply: (payload: T) => void, warning: string): Promise<Unlisten | null> =>
    deps
      .listen<T>(name, (event) => {
        if (!disposed) apply(event.payload);
      })
      .then(
        (unlisten) => {
          if (!disposed) return unlisten;
          void unlisten().catch(() => {});
          return null;
        },
        (error) => {
          if (!disposed) deps.warn(warning, error);
          return null;
        }
      );

  const registrations = [
    register<SettingsChangedPayload>(
      'settings_changed',
      (payload) => {
        const fields = objectPayload(payload);
        deps.applyTheme(fields.theme as Theme);
        deps.setLanguage(fields.language as LanguagePreference);
      },
      'Failed to listen for settings changes'
    ),
    register<ThemePreviewPayload>(
      'theme_preview',
      (payload) => deps.applyTheme(objectPayload(payload).theme as Theme),
      'Failed to listen for theme previews'
    )
  ];

  const fail = (failure: StartupFailure) => {
    deps.applyTheme('system');
    deps.setLanguage('system');
    onState({ kind: 'failed', failure });
  };

  const loadSettings = async () => {
    const timeout = new Promise<never>((_, reject) => {
      timer = deps.timers.setTimeout(() => reject(new Error('settings bootstrap timed out')), SETTINGS_BOOTSTRAP_TIMEOUT_MS);
    });
    try {
      // Whichever settles first wins; a settings answer after the timer is ignored by the race.
      const settings = await Promise.race([deps.getSettings(), timeout]);
      if (disposed) return;
      deps.applyTheme(settings.theme);
      deps.setLanguage(settings.language);
    } catch {
      if (disposed) return;
      deps.applyTheme('system');
      deps.setLanguage('system');
    }
    clearTimer();
    onState({ kind: 'ready' });
    if (deps.windowLabel() === 'main') stopUpdateCheck = deps.startAutoUpdateCheck();
  };

  deps.getStartupFailure().then(
    (record) => {
      if (disposed) return;
      if (record !== null && record !== undefined) fail(normaliseFailure(record));
      else void loadSettings();
    },
    () => {
      if (!disposed) fail(SUBSTITUTE_FAILURE);
    }
  );

  return () => {
    if (disposed) return;
    disposed = true;
    clearTimer();
    for (const registration of registrations) {
      void registration.then((unlisten) => unlisten?.().catch(() => {}));
    }
    stopUpdateCheck?.();
    stopUpdateCheck = null;
  };
}
