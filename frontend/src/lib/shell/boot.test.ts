import { describe, expect, it } from 'vitest';
import type { BridgeEvent } from '$lib/bridge';
import type { Settings, StartupFailure } from '$lib/ipc';
import { bootRootLayout, SETTINGS_BOOTSTRAP_TIMEOUT_MS, type BootDeps, type LayoutState } from './boot';

/** Promise settled by the test, so answers can arrive in any order. */
function deferred<T>() {
  let resolve!: (value: T) => void;
  let reject!: (error: unknown) => void;
  const promise = new Promise<T>((res, rej) => {
    resolve = res;
    reject = rej;
  });
  return { promise, resolve, reject };
}

// An ordering barrier, not a wait: every fake here settles through promise callbacks, and a
// zero-delay task runs only after all callbacks queued before it have run.
const flush = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** A boot with every collaborator recorded; the clock moves only when the test fires the timer. */
function harness(label: string | null = 'main') {
  const log: string[] = [];
  const states: LayoutState[] = [];
  const handlers = new Map<string, (event: BridgeEvent<unknown>) => void>();
  const registrations = new Map<string, ReturnType<typeof deferred<void>>>();
  const failure = deferred<StartupFailure | null>();
  const settings = deferred<Settings>();
  const timers: { callback: () => void; ms: number; cleared: boolean }[] = [];
  const autoListen = new Set(['settings_changed', 'theme_preview']);

  const deps: BootDeps = {
    listen: async <T>(name: string, handler: (event: BridgeEvent<T>) => void) => {
      if (!autoListen.has(name)) {
        const gate = deferred<void>();
        registrations.set(name, gate);
        await gate.promise;
      }
      handlers.set(name, handler as (event: BridgeEvent<unknown>) => void);
      log.push(`listen ${name}`);
      return async () => {
        handlers.delete(name);
        log.push(`unlisten ${name}`);
      };
    },
    getStartupFailure: () => failure.promise,
    getSettings: () => {
      log.push('get_settings');
      return settings.promise;
    },
    applyTheme: (theme) => log.push(`theme ${theme}`),
    setLanguage: (language) => log.push(`language ${language}`),
    windowLabel: () => label,
    startAutoUpdateCheck: () => {
      log.push('update check started');
      return () => log.push('update check stopped');
    },
    timers: {
      setTimeout: (callback, ms) => {
        timers.push({ callback, ms, cleared: false });
        return timers.length - 1;
      },
      clearTimeout: (handle) => {
        timers[handle as number].cleared = true;
      }
    },
    warn: (message) => log.push(`warn ${message}`)
  };

  return {
    log,
    states,
    failure,
    settings,
    timers,
    deps,
    handlers,
    registrations,
    holdListen: (name: string) => autoListen.delete(name),
    boot: () => bootRootLayout(deps, (state) => states.push(state)),
    deliver: (name: string, payload: unknown) => handlers.get(name)?.({ event: name, id: 1, payload })
  };
}

const storedSettings = { theme: 'dark', language: 'zh-CN' } as Settings;

describe('root layout boot', () => {
  it('applies the stored settings, then shows the page and starts the update check in "main"', async () => {
    const h = harness('main');
    h.boot();
    h.failure.resolve(null);
    await flush();
    expect(h.timers[0].ms).toBe(SETTINGS_BOOTSTRAP_TIMEOUT_MS);
    h.settings.resolve(storedSettings);
    await flush();
    expect(h.states).toEqual([{ kind: 'ready' }]);
    expect(h.timers[0].cleared).toBe(true);
    expect(h.log).toEqual([
      'listen settings_changed',
      'listen theme_preview',
      'get_settings',
      'theme dark',
      'language zh-CN',
      'update check started'
    ]);
  });

  it.each(['quick', 'permission-guide', null])('never starts the update check in window %j', async (label) => {
    const h = harness(label);
    h.boot();
    h.failure.resolve(null);
    h.settings.resolve(storedSettings);
    await flush();
    expect(h.states).toEqual([{ kind: 'ready' }]);
    expect(h.log).not.toContain('update check started');
  });

  it('boots in the system theme and language when the settings fail', async () => {
    const h = harness();
    h.boot();
    h.failure.resolve(null);
    h.settings.reject({ code: 'STORAGE_ERROR' });
    await flush();
    expect(h.states).toEqual([{ kind: 'ready' }]);
    expect(h.log).toContain('theme system');
    expect(h.log).toContain('language system');
  });

  it('boots in the system theme when the timer wins, and ignores the late settings', async () => {
    const h = harness();
    h.boot();
    h.failure.resolve(null);
    await flush();
    h.timers[0].callback();
    await flush();
    h.settings.resolve(storedSettings);
    await flush();
    expect(h.states).toEqual([{ kind: 'ready' }]);
    expect(h.log.filter((line) => line.startsWith('theme') || line.startsWith('language'))).toEqual(['theme system', 'language system']);
  });

  it('shows the failure screen with the record and never asks for settings', async () => {
    const h = harness();
    h.boot();
    const record = { kind: 'too_new', app_version: '0.14.0', database_version: 12, required_version: 11 };
    h.failure.resolve(record);
    await flush();
    expect(h.states).toEqual([{ kind: 'failed', failure: record }]);
    expect(h.log).not.toContain('get_settings');
    expect(h.log).not.toContain('update check started');
    expect(h.log).toContain('theme system');
  });

  it('reads a damaged record defensively', async () => {
    const h = harness();
    h.boot();
    h.failure.resolve({ kind: 7, database_version: '12' } as unknown as StartupFailure);
    await flush();
    expect(h.states).toEqual([{ kind: 'failed', failure: { kind: 'storage', app_version: '', database_version: null, required_version: null } }]);
  });

  it('treats a failed failure query as a storage failure without versions', async () => {
    const h = harness();
    h.boot();
    h.failure.reject('state not managed');
    await flush();
    expect(h.states).toEqual([{ kind: 'failed', failure: { kind: 'storage', app_version: '', database_version: null, required_version: null } }]);
  });

  it('applies settings and previews that arrive through the listeners', async () => {
    const h = harness();
    h.boot();
    await flush();
    h.deliver('settings_changed', { theme: 'light', language: 'en' });
    h.deliver('theme_preview', { theme: 'dark' });
    expect(h.log.slice(-3)).toEqual(['theme light', 'language en', 'theme dark']);
  });

  it('warns and goes on when a listener cannot be registered', async () => {
    const h = harness();
    h.deps.listen = async (name) => {
      throw `Command plugin:event|listen not allowed by ACL (${name})`;
    };
    h.boot();
    h.failure.resolve(null);
    h.settings.resolve(storedSettings);
    await flush();
    expect(h.log).toContain('warn Failed to listen for settings changes');
    expect(h.log).toContain('warn Failed to listen for theme previews');
    expect(h.states).toEqual([{ kind: 'ready' }]);
  });

  it('after teardown, late answers change nothing and a late registration is removed at once', async () => {
    const h = harness();
    h.holdListen('theme_preview');
    const teardown = h.boot();
    h.failure.resolve(null);
    await flush();
    teardown();
    expect(h.timers[0].cleared).toBe(true);
    h.settings.resolve(storedSettings);
    h.registrations.get('theme_preview')!.resolve();
    await flush();
    expect(h.states).toEqual([]);
    expect(h.log).toContain('unlisten settings_changed');
    expect(h.log).toContain('unlisten theme_preview');
    expect(h.handlers.size).toBe(0);
    expect(h.log).not.toContain('theme dark');
  });

  it('teardown stops the update check it started', async () => {
    const h = harness('main');
    const teardown = h.boot();
    h.failure.resolve(null);
    h.settings.resolve(storedSettings);
    await flush();
    teardown();
    teardown();
    expect(h.log.filter((line) => line === 'update check stopped')).toHaveLength(1);
  });
});
