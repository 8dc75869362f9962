import { beforeEach, describe, expect, it } from 'vitest';
import { formatDateTime, setResolvedLanguage } from '$lib/i18n';
import { UpdateController } from './controller.svelte';
import type { UpdateCheckResult } from './logic';
import type { AvailableUpdate } from './remembered';
import { viewModel, type UpdateState } from './view-model';
import { DEVELOPMENT_VERSION, UNKNOWN_VERSION } from './versions';

const offer = (version: string): AvailableUpdate => ({ version, currentVersion: '0.13.0', date: null, notes: '' });

type Outcome<T> = { ok: T } | { error: unknown };

/** A stand-in for the update logic: each step answers from its queue (or the default). */
function fakeLogic() {
  const calls: string[] = [];
  const queues: Record<string, Outcome<unknown>[]> = {};
  const progress: ((percent: number | null) => void)[] = [];
  const answer = async <T>(name: string, fallback: T): Promise<T> => {
    calls.push(name);
    const next = queues[name]?.shift();
    if (!next) return fallback;
    if ('error' in next) throw next.error;
    return next.ok as T;
  };
  const logic = {
    currentAppVersion: () => answer('version', '0.13.0'),
    checkForUpdate: () => answer<UpdateCheckResult>('check', { kind: 'current', currentVersion: '0.13.0' }),
    cachedAvailableUpdate: (version: string) => {
      calls.push(`cached ${version}`);
      return (queues.cached?.shift() as { ok: AvailableUpdate | null } | undefined)?.ok ?? null;
    },
    downloadUpdate: (version: string, onProgress: (percent: number | null) => void) => {
      progress.push(onProgress);
      return answer<void>(`download ${version}`, undefined);
    },
    cancelUpdateDownload: () => answer('cancel', null),
    discardDownloadedUpdate: () => answer('discard', null),
    installUpdate: (version: string) => answer<void>(`install ${version}`, undefined),
    relaunchApp: () => answer<void>('relaunch', undefined),
    skipUpdate: (update: AvailableUpdate) => answer<void>(`skip ${update.version}`, undefined)
  };
  const queue = (name: string, ...outcomes: Outcome<unknown>[]) => (queues[name] ??= []).push(...outcomes);
  return { logic, calls, queue, progress };
}

function snapshot(controller: UpdateController) {
  return {
    phase: controller.phase,
    version: controller.update?.version ?? null,
    errorSource: controller.errorSource,
    displayStatus: controller.displayStatus
  };
}

type Fake = ReturnType<typeof fakeLogic>;

/** Brings a controller to an offered update (phase idle), or to the downloaded phase. */
async function offered(c: UpdateController, f: Fake, downloaded = false) {
  f.queue('check', { ok: { kind: 'available', update: offer('0.14.0') } });
  await c.check();
  if (downloaded) await c.download();
  f.calls.length = 0;
}

beforeEach(() => setResolvedLanguage('en'));

describe('UpdateController transitions', () => {
  const cases: {
    name: string;
    start?: (c: UpdateController, f: Fake) => Promise<void>;
    act: (c: UpdateController, f: Fake) => Promise<void>;
    state: ReturnType<typeof snapshot>;
    calls: string[];
  }[] = [
    {
      name: 'check finds a newer version',
      act: async (c, f) => {
        f.queue('check', { ok: { kind: 'available', update: { ...offer('0.14.0'), currentVersion: '0.13.1' } } });
        await c.check();
      },
      state: { phase: 'idle', version: '0.14.0', errorSource: null, displayStatus: 'available' },
      calls: ['check']
    },
    {
      name: 'check finds the downloaded version again',
      start: (c, f) => offered(c, f, true),
      act: async (c, f) => {
        f.queue('check', { ok: { kind: 'available', update: offer('0.14.0') } });
        await c.check();
      },
      state: { phase: 'downloaded', version: '0.14.0', errorSource: null, displayStatus: 'available' },
      calls: ['check']
    },
    {
      name: 'check finds another version than the downloaded one',
      start: (c, f) => offered(c, f, true),
      act: async (c, f) => {
        f.queue('check', { ok: { kind: 'available', update: offer('0.15.0') } });
        await c.check();
      },
      state: { phase: 'idle', version: '0.15.0', errorSource: null, displayStatus: 'available' },
      calls: ['check', 'discard']
    },
    {
      name: 'check finds nothing newer (a failed discard is ignored)',
      start: offered,
      act: async (c, f) => {
        f.queue('discard', { error: 'UPDATE_NOT_DOWNLOADED' });
        await c.check();
      },
      state: { phase: 'current', version: null, errorSource: null, displayStatus: 'current' },
      calls: ['check', 'discard']
    },
    {
      name: 'check finds the skipped version',
      act: async (c, f) => {
        f.queue('check', { ok: { kind: 'skipped', currentVersion: '0.13.0', version: '0.14.0' } });
        await c.check();
      },
      state: { phase: 'skipped', version: null, errorSource: null, displayStatus: 'skipped' },
      calls: ['check', 'discard']
    },
    {
      name: 'check outside the shell',
      act: async (c, f) => {
        f.queue('check', { ok: { kind: 'unsupported', currentVersion: DEVELOPMENT_VERSION } });
        await c.check();
        expect(c.appVersion).toBe(DEVELOPMENT_VERSION);
      },
      state: { phase: 'error', version: null, errorSource: 'unsupported', displayStatus: null },
      calls: ['check']
    },
    {
      name: 'check fails',
      act: async (c, f) => {
        f.queue('check', { error: 'signature' });
        await c.check();
      },
      state: { phase: 'error', version: null, errorSource: 'check', displayStatus: null },
      calls: ['check']
    },
    {
      name: 'download finishes',
      start: offered,
      act: (c) => c.download(),
      state: { phase: 'downloaded', version: '0.14.0', errorSource: null, displayStatus: 'available' },
      calls: ['download 0.14.0']
    },
    {
      name: 'download cancelled keeps the update',
      start: offered,
      act: async (c, f) => {
        f.queue('download 0.14.0', { error: 'UPDATE_CANCELLED' });
        await c.download();
      },
      state: { phase: 'idle', version: '0.14.0', errorSource: null, displayStatus: 'available' },
      calls: ['download 0.14.0']
    },
    {
      name: 'download of a changed version checks again',
      start: offered,
      act: async (c, f) => {
        f.queue('download 0.14.0', { error: { code: 'UPDATE_CHANGED' } });
        await c.download();
      },
      state: { phase: 'current', version: null, errorSource: null, displayStatus: 'current' },
      calls: ['download 0.14.0', 'check', 'discard']
    },
    {
      name: 'download fails',
      start: offered,
      act: async (c, f) => {
        f.queue('download 0.14.0', { error: 'error sending request' });
        await c.download();
      },
      state: { phase: 'error', version: '0.14.0', errorSource: 'download', displayStatus: 'available' },
      calls: ['download 0.14.0']
    },
    {
      name: 'install and restart',
      start: (c, f) => offered(c, f, true),
      act: (c) => c.install(),
      state: { phase: 'installing', version: '0.14.0', errorSource: null, displayStatus: 'available' },
      calls: ['install 0.14.0', 'relaunch']
    },
    {
      name: 'install fails',
      start: (c, f) => offered(c, f, true),
      act: async (c, f) => {
        f.queue('install 0.14.0', { error: { code: 'UPDATE_CHANGED' } });
        await c.install();
      },
      state: { phase: 'error', version: '0.14.0', errorSource: 'install', displayStatus: 'available' },
      calls: ['install 0.14.0']
    },
    {
      name: 'restart fails',
      start: (c, f) => offered(c, f, true),
      act: async (c, f) => {
        f.queue('relaunch', { error: 'spawn failed' });
        await c.install();
      },
      state: { phase: 'error', version: '0.14.0', errorSource: 'relaunch', displayStatus: 'available' },
      calls: ['install 0.14.0', 'relaunch']
    },
    {
      name: 'install is refused before a download',
      start: offered,
      act: (c) => c.install(),
      state: { phase: 'idle', version: '0.14.0', errorSource: null, displayStatus: 'available' },
      calls: []
    },
    {
      name: 'skip',
      start: (c, f) => offered(c, f, true),
      act: (c) => c.skip(),
      state: { phase: 'skipped', version: null, errorSource: null, displayStatus: 'skipped' },
      calls: ['skip 0.14.0', 'discard']
    },
    {
      name: 'retry after a failed restart only restarts',
      start: async (c, f) => {
        await offered(c, f, true);
        f.queue('relaunch', { error: 'spawn failed' });
        await c.install();
        f.calls.length = 0;
      },
      act: (c) => c.retry(),
      state: { phase: 'installing', version: '0.14.0', errorSource: null, displayStatus: 'available' },
      calls: ['relaunch']
    },
    {
      name: 'retry after a failed install installs again',
      start: async (c, f) => {
        await offered(c, f, true);
        f.queue('install 0.14.0', { error: 'disk full' });
        await c.install();
        f.calls.length = 0;
      },
      act: (c) => c.retry(),
      state: { phase: 'installing', version: '0.14.0', errorSource: null, displayStatus: 'available' },
      calls: ['install 0.14.0', 'relaunch']
    },
    {
      name: 'retry after a failed download downloads again',
      start: async (c, f) => {
        await offered(c, f);
        f.queue('download 0.14.0', { error: 'timed out' });
        await c.download();
        f.calls.length = 0;
      },
      act: (c) => c.retry(),
      state: { phase: 'downloaded', version: '0.14.0', errorSource: null, displayStatus: 'available' },
      calls: ['download 0.14.0']
    },
    {
      name: 'retry after a failed check checks',
      start: async (c, f) => {
        f.queue('check', { error: 'timed out' });
        await c.check();
        f.calls.length = 0;
      },
      act: (c) => c.retry(),
      state: { phase: 'current', version: null, errorSource: null, displayStatus: 'current' },
      calls: ['check', 'discard']
    }
  ];

  it.each(cases.map((entry) => [entry.name, entry] as const))('%s', async (_name, entry) => {
    const fake = fakeLogic();
    const controller = new UpdateController(fake.logic);
    await entry.start?.(controller, fake);
    const checksBefore = controller.checksCompleted;
    await entry.act(controller, fake);
    expect(snapshot(controller)).toEqual(entry.state);
    expect(fake.calls).toEqual(entry.calls);
    expect(controller.checksCompleted - checksBefore).toBe(entry.calls.filter((call) => call === 'check').length);
  });

  it('a failed skip leaves the state as it was and passes the failure on', async () => {
    const fake = fakeLogic();
    const controller = new UpdateController(fake.logic);
    await offered(controller, fake, true);
    fake.queue('skip 0.14.0', { error: { code: 'STORAGE_ERROR' } });
    await expect(controller.skip()).rejects.toEqual({ code: 'STORAGE_ERROR' });
    expect(snapshot(controller)).toEqual({ phase: 'downloaded', version: '0.14.0', errorSource: null, displayStatus: 'available' });
    expect(fake.calls).toEqual(['skip 0.14.0']);
  });

  it('progress follows the download; cancel returns to the offer', async () => {
    const fake = fakeLogic();
    const controller = new UpdateController(fake.logic);
    await offered(controller, fake);
    let end!: (error: unknown) => void;
    fake.logic.downloadUpdate = (_version, onProgress) => {
      fake.progress.push(onProgress);
      return new Promise((_resolve, reject) => (end = reject));
    };
    fake.logic.cancelUpdateDownload = async () => {
      fake.calls.push('cancel');
      end('UPDATE_CANCELLED');
      return null;
    };
    const download = controller.download();
    expect([controller.phase, controller.busy, controller.progress]).toEqual(['downloading', true, null]);
    fake.progress[0](42);
    expect(controller.progress).toBe(42);
    await controller.check();
    expect(fake.calls).toEqual([]);
    await controller.cancel();
    await download;
    expect(snapshot(controller)).toEqual({ phase: 'idle', version: '0.14.0', errorSource: null, displayStatus: 'available' });
    expect(fake.calls).toEqual(['cancel']);
  });

  it('a check while one runs is ignored', async () => {
    const fake = fakeLogic();
    const controller = new UpdateController(fake.logic);
    const first = controller.check();
    await controller.check();
    await first;
    expect(fake.calls).toEqual(['check', 'discard']);
  });

  it.each([
    ['a remembered update', { ok: '0.13.0' }, offer('0.14.0'), '0.13.0', '0.14.0', 'available'],
    ['nothing remembered', { ok: '0.13.0' }, null, '0.13.0', null, null],
    ['an unreadable version', { error: 'no shell' }, null, UNKNOWN_VERSION, null, null]
  ])('hydrate with %s', async (_name, version, remembered, appVersion, update, displayStatus) => {
    const fake = fakeLogic();
    fake.queue('version', version);
    fake.queue('cached', { ok: remembered });
    const controller = new UpdateController(fake.logic);
    expect(controller.appVersion).toBe('…');
    await controller.hydrate();
    await controller.hydrate();
    expect([controller.appVersion, controller.update?.version ?? null, controller.displayStatus]).toEqual([
      appVersion,
      update,
      displayStatus
    ]);
    expect(fake.calls).toEqual(['version', `cached ${appVersion}`]);
  });
});

describe('viewModel', () => {
  const base: UpdateState = {
    phase: 'idle',
    update: null,
    progress: null,
    errorSource: null,
    appVersion: '0.13.0',
    skippedVersion: null,
    displayStatus: null,
    busy: false
  };
  const update = offer('0.14.0');
  const checkedAt = { last_update_check: '2026-12-17T10:00:00+00:00' };

  it.each([
    ['idle, never checked', {}, 'Not checked yet', '', [], 'status'],
    ['idle with an update', { update }, 'New version 0.14.0', '', ['Skip this version', 'Download*'], 'status'],
    ['checking', { phase: 'checking' }, 'Checking for updates…', '', [], 'status'],
    ['checking after "current"', { phase: 'checking', displayStatus: 'current' }, 'Jorvabel is up to date', 'Checking for updates…', [], 'status'],
    ['checking with an offer', { phase: 'checking', displayStatus: 'available', update }, 'New version 0.14.0', 'Checking for updates…', [], 'status'],
    ['checking after a skip', { phase: 'checking', displayStatus: 'skipped', skippedVersion: '0.14.0' }, 'Skipped version 0.14.0', 'Checking for updates…', [], 'status'],
    ['current', { phase: 'current', displayStatus: 'current' }, 'Jorvabel is up to date', 'Not checked yet', [], 'status'],
    ['skipped', { phase: 'skipped', skippedVersion: '0.14.0' }, 'Skipped version 0.14.0', '', [], 'status'],
    ['downloading', { phase: 'downloading', update, busy: true }, 'Downloading 0.14.0', '', ['Cancel*'], 'status'],
    ['downloaded', { phase: 'downloaded', update }, '0.14.0 downloaded', '', ['Skip this version', 'Install and restart*'], 'status'],
    ['installing', { phase: 'installing', update, busy: true }, 'Installing…', '', [], 'status'],
    ['check failed', { phase: 'error', errorSource: 'check' }, 'Could not check for updates', 'Check your network connection and try again.', ['Retry*'], 'alert'],
    ['download failed', { phase: 'error', errorSource: 'download', update }, 'Download failed', 'Check your network connection and try again.', ['Skip this version', 'Retry*'], 'alert'],
    ['install failed', { phase: 'error', errorSource: 'install', update }, 'Installation failed', 'The downloaded update was kept, so you can try installing again.', ['Skip this version', 'Retry*'], 'alert'],
    ['restart failed', { phase: 'error', errorSource: 'relaunch', update }, 'Restart failed', 'The update is installed. Restart Jorvabel to use the new version.', ['Restart*'], 'alert'],
    ['unsupported', { phase: 'error', errorSource: 'unsupported' }, 'Automatic updates are not available in development builds.', '', [], 'alert']
  ] as const)('%s', (_name, fields, status, detail, buttons, role) => {
    const view = viewModel({ ...base, ...fields } as UpdateState, { last_update_check: null });
    expect(view.status).toBe(status);
    expect(view.detail).toBe(detail);
    expect(view.buttons.map((button) => button.label + (button.primary ? '*' : ''))).toEqual(buttons);
    expect(view.liveRole).toBe(role);
    expect(view.liveText).toBe(detail ? `${status} ${detail}` : status);
    expect(view.danger).toBe(role === 'alert' && fields.errorSource !== 'unsupported');
  });

  it('buttons carry their actions', () => {
    const actions = (fields: Partial<UpdateState>) => viewModel({ ...base, ...fields }, null).buttons.map((b) => b.action);
    expect(actions({ update })).toEqual(['skip', 'download']);
    expect(actions({ phase: 'downloaded', update })).toEqual(['skip', 'install']);
    expect(actions({ phase: 'downloading', update })).toEqual(['cancel']);
    expect(actions({ phase: 'error', errorSource: 'relaunch', update })).toEqual(['retry']);
  });

  it.each([
    [42, { percent: 42, label: '42%', valueText: '42%' }],
    [null, { percent: null, label: null, valueText: 'Downloading…' }]
  ])('progress %s', (progress, expected) => {
    expect(viewModel({ ...base, phase: 'downloading', update, progress, busy: true }, null).progress).toEqual(expected);
  });

  it.each([
    ['0.13.0', 'Current version 0.13.0'],
    [DEVELOPMENT_VERSION, 'Current version Development preview'],
    [UNKNOWN_VERSION, 'Current version Unknown']
  ])('the version line of %s', (appVersion, line) => {
    expect(viewModel({ ...base, appVersion }, null).versionLine).toBe(line);
  });

  it('the last-check time, and the refresh button while checking or busy', () => {
    const idle = viewModel(base, checkedAt);
    expect(idle.status).toBe(`Last checked: ${formatDateTime(checkedAt.last_update_check)}`);
    expect([idle.checking, idle.refreshDisabled]).toEqual([false, false]);
    const checking = viewModel({ ...base, phase: 'checking' }, checkedAt);
    expect([checking.checking, checking.refreshDisabled]).toEqual([true, true]);
    expect(viewModel({ ...base, phase: 'downloading', busy: true, update }, checkedAt).refreshDisabled).toBe(true);
  });
});
