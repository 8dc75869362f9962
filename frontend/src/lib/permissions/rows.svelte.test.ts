import { describe, expect, it, vi } from 'vitest';
import type { AutoPastePermissionStatus } from '$lib/ipc';
import { PERMISSION_RESTART_KEY, PermissionRowsController, rowAction, type RestartReturn } from './rows.svelte';

const READY: AutoPastePermissionStatus = { status: 'ready', app_location: 'development', app_path: null };
const REQUIRED: AutoPastePermissionStatus = { ...READY, status: 'permission_required' };

const flush = async () => {
  for (let i = 0; i < 5; i += 1) await new Promise((resolve) => setTimeout(resolve, 0));
};

interface Fixture {
  status?: () => Promise<AutoPastePermissionStatus>;
  beforeRestart?: () => Promise<boolean>;
  restart?: () => Promise<unknown>;
  visibility?: string;
  returnTo?: RestartReturn;
}

function rows(fixture: Fixture = {}) {
  const stored = new Map<string, string>();
  const errors: string[] = [];
  let restartHandler: (() => void) | null = null;
  const keyAtRestart: (string | undefined)[] = [];
  const commands = {
    getStatus: vi.fn(fixture.status ?? (async () => REQUIRED)),
    openGuide: vi.fn(async () => null),
    restart: vi.fn(async () => {
      keyAtRestart.push(stored.get(PERMISSION_RESTART_KEY));
      return (fixture.restart ?? (async () => null))();
    }),
    listenRestartRequested: vi.fn(async (handler: () => void) => {
      restartHandler = handler;
      return async () => {
        restartHandler = null;
      };
    })
  };
  const controller = new PermissionRowsController({
    commands,
    storage: { setItem: (k, v) => stored.set(k, v), removeItem: (k) => stored.delete(k) },
    visibilityState: () => fixture.visibility ?? 'visible',
    host: {
      returnTo: () => fixture.returnTo ?? 'settings',
      beforeRestart: fixture.beforeRestart ?? (async () => true),
      onerror: (text) => errors.push(text)
    }
  });
  controller.mount();
  return { controller, commands, stored, errors, keyAtRestart, deliver: () => restartHandler?.() };
}

/** A status answer the test gives when it wants. */
function heldStatus() {
  let resolve!: (value: AutoPastePermissionStatus) => void;
  const status = () => new Promise<AutoPastePermissionStatus>((res) => (resolve = res));
  return { status, answer: (value: AutoPastePermissionStatus) => resolve(value) };
}

describe('the action button', () => {
  it.each([
    [{ awaitingRestart: true, failed: true, status: 'ready', checking: true }, 'permission.restart', 'primary', 'restart'],
    [{ awaitingRestart: false, failed: true, status: 'ready', checking: false }, 'settings.permissionRetry', 'plain', 'refresh'],
    [{ awaitingRestart: false, failed: false, status: 'ready', checking: true }, 'settings.permissionReady', 'ready', 'open-accessibility'],
    [{ awaitingRestart: false, failed: false, status: 'unknown', checking: true }, 'settings.permissionChecking', 'plain', 'open-accessibility'],
    [{ awaitingRestart: false, failed: false, status: 'permission_required', checking: true }, 'settings.permissionGrant', 'plain', 'open-accessibility']
  ] as const)('%o reads %s', (state, label, look, click) => {
    expect(rowAction(state)).toEqual({ label, look, click });
  });
});

describe('status requests', () => {
  it('inactive rows ask nothing; activating asks once', async () => {
    const { controller, commands } = rows();
    controller.inputs(false, false, true);
    await controller.windowFocused();
    expect(commands.getStatus).toHaveBeenCalledTimes(0);
    controller.inputs(true, false, true);
    controller.inputs(true, false, true);
    await flush();
    expect(commands.getStatus).toHaveBeenCalledTimes(1);
    expect(controller.status).toBe('permission_required');
  });

  it('deactivating during a request drops its answer and ends checking', async () => {
    const held = heldStatus();
    const { controller, errors } = rows({ status: held.status });
    controller.inputs(true, false, true);
    expect(controller.checking).toBe(true);
    controller.inputs(false, false, true);
    expect(controller.checking).toBe(false);
    held.answer(READY);
    await flush();
    expect([controller.status, errors]).toEqual(['unknown', []]);
  });

  it('a window focus while checking asks nothing more', async () => {
    const held = heldStatus();
    const { controller, commands } = rows({ status: held.status });
    controller.inputs(true, false, true);
    await controller.windowFocused();
    expect(commands.getStatus).toHaveBeenCalledTimes(1);
  });

  it('a window focus while the document is hidden asks nothing', async () => {
    const { controller, commands } = rows({ visibility: 'hidden' });
    controller.inputs(true, false, true);
    await controller.windowFocused();
    expect(commands.getStatus).toHaveBeenCalledTimes(0);
  });

  it('a failure offers Check Again and reports; the next answer clears both', async () => {
    let fail = true;
    const { controller, errors } = rows({ status: async () => (fail ? Promise.reject({ code: 'PLATFORM_ERROR' }) : REQUIRED) });
    controller.inputs(true, false, true);
    await flush();
    expect(controller.action.label).toBe('settings.permissionRetry');
    expect(errors).toEqual(['A system integration operation failed.']);
    fail = false;
    await controller.runAction();
    expect([controller.action.label, errors.at(-1)]).toEqual(['settings.permissionGrant', '']);
  });

  it('serves the focus request once, when active and the button exists', () => {
    const { controller } = rows();
    expect(controller.inputs(false, true, true)).toBe(false);
    expect(controller.inputs(true, true, false)).toBe(false);
    expect(controller.inputs(true, true, true)).toBe(true);
    controller.inputs(false, true, true);
    expect(controller.inputs(true, true, true)).toBe(false);
  });
});

describe('opening the guide', () => {
  it.each([
    ['accessibility', REQUIRED, true],
    ['accessibility', READY, false],
    ['files', REQUIRED, false]
  ] as const)('%s with status %o waits for a restart: %s', async (kind, status, waits) => {
    const { controller, commands } = rows({ status: async () => status });
    controller.inputs(true, false, true);
    await flush();
    await controller.openGuide(kind);
    expect(commands.openGuide).toHaveBeenCalledWith(kind);
    expect(controller.awaitingRestart).toBe(waits);
  });
});

describe('restarting', () => {
  async function waiting(fixture: Fixture) {
    const fixtureRows = rows(fixture);
    fixtureRows.controller.inputs(true, false, true);
    await flush();
    await fixtureRows.controller.openGuide('accessibility');
    return fixtureRows;
  }

  it('stores where to return, then restarts', async () => {
    const { controller, commands, keyAtRestart } = await waiting({ returnTo: 'quick_start' });
    await controller.runAction();
    expect(commands.restart).toHaveBeenCalledTimes(1);
    expect(keyAtRestart).toEqual(['quick_start']);
  });

  it('beforeRestart answering false leaves the key unset and the button enabled', async () => {
    const { controller, commands, stored, errors } = await waiting({ beforeRestart: async () => false });
    await controller.restartProgram();
    expect([commands.restart.mock.calls.length, stored.has(PERMISSION_RESTART_KEY), controller.restarting, errors]).toEqual([0, false, false, ['']]);
  });

  it.each([
    ['the restart', { restart: () => Promise.reject({ code: 'PLATFORM_ERROR' }) }, 'A system integration operation failed.'],
    ['beforeRestart', { beforeRestart: () => Promise.reject({ code: 'STORAGE_ERROR' }) }, 'A storage operation failed.']
  ])('a rejected %s removes the key and reports the error', async (_what, fixture, text) => {
    const { controller, stored, errors } = await waiting(fixture);
    await controller.restartProgram();
    expect([stored.has(PERMISSION_RESTART_KEY), controller.restarting]).toEqual([false, false]);
    expect(errors.at(-1)).toBe(text);
  });

  it('the restart request restarts waiting rows only', async () => {
    const idle = rows();
    idle.controller.inputs(true, false, true);
    idle.deliver();
    await flush();
    expect(idle.commands.restart).toHaveBeenCalledTimes(0);

    const hidden = await waiting({});
    hidden.controller.inputs(false, false, true);
    hidden.deliver();
    await flush();
    expect(hidden.commands.restart).toHaveBeenCalledTimes(0);

    const shown = await waiting({});
    shown.deliver();
    await flush();
    expect(shown.commands.restart).toHaveBeenCalledTimes(1);
  });
});
