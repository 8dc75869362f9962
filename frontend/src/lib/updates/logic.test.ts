import { afterEach, describe, expect, it } from 'vitest';
import { removeBridge, type MockOutcome } from '$testing/bridge/mock';
import { UPDATE_DOWNLOAD } from '$lib/ipc';
import { AVAILABLE_UPDATE_KEY, type AvailableUpdate } from './remembered';
import { BASE_TIME, shellOffer, updateFixture } from '$testing/updates/update-fixture';
import { compareVersions, DEVELOPMENT_VERSION, isTransientUpdateError } from './versions';

afterEach(() => removeBridge());

describe('compareVersions', () => {
  it.each([
    ['1.10.0', '1.9.9', 1],
    ['1.9.9', '1.10.0', -1],
    ['1.2', '1.2.0', 0],
    ['1.2.x', '1.2.0', 0],
    ['2.0.0-beta', '2.0.0', 0],
    ['v1.3.0', '1.2.0', 0],
    ['0.14.0', '0.13.9', 1],
    ['1.2.3.9', '1.2.3', 0],
    [DEVELOPMENT_VERSION, '0.13.0', 0]
  ])('%s against %s has the sign %i', (a, b, sign) => {
    expect(Math.sign(compareVersions(a, b))).toBe(sign);
  });
});

describe('isTransientUpdateError', () => {
  it.each([
    [{ code: 'PLATFORM_ERROR' }, false],
    [{ code: 'x', message: 'error sending request' }, false],
    ['signature verification failed: network', false],
    ['error sending request for url (https://jorvabel.app/latest.json)', true],
    [new Error('operation timed out'), true],
    ['504 Gateway Timeout', true],
    ['500 Internal Server Error', false],
    ['Connection reset by peer (os error 104)', true],
    ['UPDATE_CHANGED', false]
  ])('%j → %s', (error, transient) => {
    expect(isTransientUpdateError(error)).toBe(transient);
  });
});

const offerStored = (version: string): AvailableUpdate => ({
  version,
  currentVersion: '0.13.0',
  date: null,
  notes: ''
});

describe('checkForUpdate', () => {
  it('records the check before asking the shell, with a time limit of 30 s', async () => {
    const { bridge, logic } = updateFixture();
    await logic.checkForUpdate();
    const commands = bridge.calls.map((call) => call.command);
    expect(commands.indexOf('record_update_check')).toBeGreaterThan(-1);
    expect(commands.indexOf('record_update_check')).toBeLessThan(commands.indexOf('plugin:updater|check'));
    expect(bridge.callsTo('plugin:updater|check').map((call) => call.args)).toEqual([{ timeout: 30_000 }]);
  });

  it.each([
    ['two transient failures', ['error sending request', '504 Gateway Timeout'], [0, 1_500, 4_500], 0, 'available'],
    ['three transient failures', ['timed out', 'timed out', 'timed out'], [0, 1_500, 4_500], 1, 'failed'],
    ['a signature failure', ['signature mismatch on network'], [0], 1, 'failed'],
    ['a server error', ['500 Internal Server Error'], [0], 1, 'failed'],
    ['an error object', [{ code: 'PLATFORM_ERROR' }], [0], 1, 'failed']
  ])('%s: attempts at %j ms, %i log lines', async (_name, failures, times, logs, outcome) => {
    const attempts: number[] = [];
    const fixture = updateFixture({
      'plugin:updater|check': (): MockOutcome => {
        attempts.push(fixture.clock.now());
        const failure = failures[attempts.length - 1];
        return failure === undefined ? { ok: shellOffer('0.14.0') } : { error: failure };
      }
    });
    const result = fixture.logic.checkForUpdate().then(
      (value) => value.kind,
      () => 'failed'
    );
    await fixture.clock.advance(10_000);
    expect(await result).toBe(outcome);
    expect(attempts).toEqual(times);
    expect(fixture.logLines()).toHaveLength(logs);
    if (logs) expect(fixture.logLines()[0]).toMatch(/^updater check failed: /);
  });

  it('the signature failure reaches the caller and the log as it came', async () => {
    const { logic, logLines } = updateFixture({ 'plugin:updater|check': { error: 'signature mismatch' } });
    await expect(logic.checkForUpdate()).rejects.toBe('signature mismatch');
    expect(logLines()).toEqual(['updater check failed: signature mismatch']);
  });

  it.each([
    ['no offer', null, false],
    ['an offer of the running version', shellOffer('0.13.0'), true],
    ['an offer of an older version', shellOffer('0.12.5'), true]
  ])('%s is "current" with the running version and forgets the stored update', async (_name, offer, closes) => {
    const { bridge, storage, logic } = updateFixture({ 'plugin:updater|check': { ok: offer } });
    storage.setItem(AVAILABLE_UPDATE_KEY, JSON.stringify(offerStored('0.14.0')));
    expect(await logic.checkForUpdate()).toEqual({ kind: 'current', currentVersion: '0.13.0' });
    expect(storage.getItem(AVAILABLE_UPDATE_KEY)).toBeNull();
    expect(bridge.callsTo('plugin:resources|close').map((call) => call.args)).toEqual(closes ? [{ rid: 7 }] : []);
  });

  it.each([
    ['1.4.0', '1.4.0', { kind: 'skipped', currentVersion: '0.13.0', version: '1.4.0' }],
    ['1.4.0', '1.4.1', { kind: 'available' }],
    ['v1.4.1', '1.4.1', { kind: 'available' }]
  ])('skipped %s, offered %s', async (skipped, offered, expected) => {
    const { bridge, storage, logic } = updateFixture(
      { 'plugin:updater|check': { ok: shellOffer(offered) } },
      { skipped_update_version: skipped }
    );
    const result = await logic.checkForUpdate();
    expect(result).toMatchObject(expected);
    expect(bridge.callsTo('plugin:resources|close')).toHaveLength(1);
    const stored = storage.getItem(AVAILABLE_UPDATE_KEY);
    if (expected.kind === 'available') {
      const update = { version: offered, currentVersion: '0.13.0', date: '2026-12-01T00:00:00Z', notes: 'Notes' };
      expect(result).toEqual({ kind: 'available', update });
      expect(JSON.parse(stored ?? 'null')).toEqual(update);
    } else {
      expect(stored).toBeNull();
    }
  });

  it('an offer without date or notes keeps date null and notes empty', async () => {
    const { logic } = updateFixture({ 'plugin:updater|check': { ok: shellOffer('0.14.0', { date: null, body: null }) } });
    expect(await logic.checkForUpdate()).toMatchObject({ kind: 'available', update: { date: null, notes: '' } });
  });

  it('two calls while one runs share one check; the next call checks again', async () => {
    const { bridge, logic } = updateFixture();
    bridge.hold('plugin:updater|check');
    const first = logic.checkForUpdate();
    const second = logic.checkForUpdate();
    expect(second).toBe(first);
    await bridge.flushEvents();
    await new Promise((resolve) => setTimeout(resolve, 0));
    for (const held of bridge.held('plugin:updater|check')) await held.release();
    await Promise.all([first, second]);
    expect(bridge.callsTo('plugin:updater|check')).toHaveLength(1);
    bridge.unhold('plugin:updater|check');
    await logic.checkForUpdate();
    expect(bridge.callsTo('plugin:updater|check')).toHaveLength(2);
  });

  it.each([
    ['plugin:app|version', 'no version'],
    ['record_update_check', { code: 'STORAGE_ERROR' }],
    ['get_settings', { code: 'STORAGE_ERROR' }]
  ])('a failed %s fails the check without a log line', async (command, error) => {
    const { logic, logLines } = updateFixture({
      'plugin:updater|check': { ok: shellOffer('0.14.0') },
      [command]: { error }
    });
    await expect(logic.checkForUpdate()).rejects.toEqual(error);
    expect(logLines()).toEqual([]);
  });

  it('outside the shell the check is "unsupported" and calls nothing', async () => {
    const { logic } = updateFixture();
    removeBridge();
    expect(await logic.checkForUpdate()).toEqual({ kind: 'unsupported', currentVersion: DEVELOPMENT_VERSION });
  });
});

describe('cachedAvailableUpdate', () => {
  const valid = JSON.stringify(offerStored('0.14.0'));
  it.each([
    ['bad JSON', '{"version":', '0.13.0', false],
    ['the wrong shape', JSON.stringify({ version: 14 }), '0.13.0', false],
    ['an array', '[]', '0.13.0', false],
    ['not newer', valid, '0.14.0', false],
    ['the development sentinel', valid, DEVELOPMENT_VERSION, false],
    ['an empty version', valid, '', false],
    ['a newer update', valid, '0.13.0', true]
  ])('%s', (_name, stored, current, kept) => {
    const { storage, logic } = updateFixture();
    storage.setItem(AVAILABLE_UPDATE_KEY, stored);
    const update = logic.cachedAvailableUpdate(current);
    expect(update).toEqual(kept ? offerStored('0.14.0') : null);
    expect(storage.getItem(AVAILABLE_UPDATE_KEY)).toBe(kept ? stored : null);
  });
});

describe('scheduleAutoUpdateCheck', () => {
  const HOUR = 3_600_000;
  const at = (offset: number) => new Date(BASE_TIME + offset).toISOString();

  it.each([
    ['never checked, no lock', 1, {}, null],
    ['automatic checks off', 0, { check_updates: false }, null],
    ['last check 23 h ago', 0, { last_update_check: at(-23 * HOUR) }, null],
    ['last check 24 h ago', 1, { last_update_check: at(-24 * HOUR) }, null],
    ['last check in the future', 1, { last_update_check: at(2 * HOUR) }, null],
    ['last check unreadable', 1, { last_update_check: 'yesterday' }, null],
    ['lock 59 s old', 0, {}, -59_000],
    ['lock 60 s old', 1, {}, -60_000],
    ['lock in the future', 1, {}, 10 * HOUR]
  ])('%s → %i checks', async (_name, checks, settings, lockOffset) => {
    const { bridge, clock, storage, logic } = updateFixture({}, settings);
    // The lock is compared with the moment the timer fires, 15 s after arming.
    if (lockOffset !== null) storage.setItem('jorvabel.update-check-lock', String(BASE_TIME + 15_000 + lockOffset));
    logic.scheduleAutoUpdateCheck();
    await clock.advance(14_999);
    expect(bridge.callsTo('get_settings')).toHaveLength(0);
    await clock.advance(1);
    expect(bridge.callsTo('plugin:updater|check')).toHaveLength(checks);
    if (checks) expect(storage.getItem('jorvabel.update-check-lock')).toBe(String(BASE_TIME + 15_000));
  });

  it('disarmed before 15 s, nothing happens', async () => {
    const { bridge, clock, logic } = updateFixture();
    const disarm = logic.scheduleAutoUpdateCheck();
    await clock.advance(10_000);
    disarm();
    await clock.advance(60_000);
    expect(bridge.calls).toEqual([]);
  });

  it('a failing check is swallowed and outside the shell nothing is armed', async () => {
    const { clock, logic } = updateFixture({ 'plugin:updater|check': { error: 'signature' } });
    logic.scheduleAutoUpdateCheck();
    await clock.advance(15_000);
    removeBridge();
    logic.scheduleAutoUpdateCheck();
    expect(clock.pendingTimers).toBe(0);
  });
});

describe('downloadUpdate', () => {
  type Event = { kind: string; percent?: number | null; error?: string | null; requestId?: string };

  /** A start command that answers null, then sends the events of its request as the back end does. */
  function download(events: Event[], start: MockOutcome = { ok: null }) {
    const fixture = updateFixture({
      start_update_download: (args): MockOutcome => {
        for (const event of events) {
          void fixture.bridge.deliver(UPDATE_DOWNLOAD, {
            requestId: args.requestId,
            percent: null,
            error: null,
            ...event
          });
        }
        return start;
      }
    });
    const progress: (number | null)[] = [];
    const result = fixture.logic.downloadUpdate('0.14.0', (value) => progress.push(value)).then(
      () => 'finished',
      (error: unknown) => error
    );
    return { ...fixture, progress, result };
  }

  it.each([
    ['finished', [{ kind: 'progress', percent: 42 }, { kind: 'finished', percent: 100 }], 'finished', [null, 42], 0],
    ['unknown size', [{ kind: 'progress' }, { kind: 'finished', percent: 100 }], 'finished', [null, null], 0],
    ['an error without text', [{ kind: 'error' }], 'Update download failed', [null], 1],
    ['a failure text', [{ kind: 'error', error: 'error sending request' }], 'error sending request', [null], 1],
    ['cancelled', [{ kind: 'error', error: 'UPDATE_CANCELLED' }], 'UPDATE_CANCELLED', [null], 0],
    ['version changed', [{ kind: 'error', error: 'UPDATE_CHANGED' }], { code: 'UPDATE_CHANGED' }, [null], 1],
    [
      'another request ignored',
      [
        { kind: 'progress', percent: 10, requestId: 'other' },
        { kind: 'error', error: 'UPDATE_CANCELLED', requestId: 'other' },
        { kind: 'finished', percent: 100 }
      ],
      'finished',
      [null],
      0
    ]
  ])('%s', async (_name, events, outcome, progress, logs) => {
    const fixture = download(events);
    expect(await fixture.result).toEqual(outcome);
    expect(fixture.progress).toEqual(progress);
    expect(fixture.logLines()).toHaveLength(logs);
    if (logs) expect(fixture.logLines()[0]).toMatch(/^updater download failed: /);
    const commands = fixture.bridge.calls.map((call) => call.command);
    expect(commands.indexOf('plugin:event|listen')).toBeLessThan(commands.indexOf('start_update_download'));
    expect(fixture.bridge.listenerCount(UPDATE_DOWNLOAD)).toBe(0);
  });

  it('the start command failing rejects with its text, logged, and stops listening', async () => {
    const fixture = download([], { error: 'updater state lock poisoned' });
    expect(await fixture.result).toBe('updater state lock poisoned');
    expect(fixture.logLines()).toEqual(['updater download failed: updater state lock poisoned']);
    expect(fixture.bridge.listenerCount(UPDATE_DOWNLOAD)).toBe(0);
    const ids = fixture.bridge.callsTo('start_update_download').map((call) => call.args.requestId);
    expect(ids[0]).toMatch(/^[0-9a-f-]{36}$/);
  });

  it('outside the shell it fails with UPDATE_UNSUPPORTED', async () => {
    const { logic } = updateFixture();
    removeBridge();
    await expect(logic.downloadUpdate('0.14.0', () => {})).rejects.toEqual({ code: 'UPDATE_UNSUPPORTED' });
  });
});

describe('install, restart and skip', () => {
  it.each([
    ['success', { ok: null }, null, 0, true],
    ['a changed version', { error: 'UPDATE_CHANGED' }, { code: 'UPDATE_CHANGED' }, 1, false],
    ['no package', { error: 'UPDATE_NOT_DOWNLOADED' }, 'UPDATE_NOT_DOWNLOADED', 1, false]
  ])('install: %s', async (_name, answer, failure, logs, forgotten) => {
    const { bridge, storage, logic, logLines } = updateFixture({ install_downloaded_update: answer as MockOutcome });
    storage.setItem(AVAILABLE_UPDATE_KEY, JSON.stringify(offerStored('0.14.0')));
    const outcome = await logic.installUpdate('0.14.0').then(() => null, (error: unknown) => error);
    expect(outcome).toEqual(failure);
    expect(bridge.callsTo('install_downloaded_update').map((call) => call.args)).toEqual([{ expectedVersion: '0.14.0' }]);
    expect(logLines().filter((line) => line.startsWith('updater install failed: '))).toHaveLength(logs);
    expect(storage.getItem(AVAILABLE_UPDATE_KEY) === null).toBe(forgotten);
  });

  it('a failed restart is logged and passed on', async () => {
    const { logic, logLines } = updateFixture({ 'plugin:process|restart': { error: 'spawn failed' } });
    await expect(logic.relaunchApp()).rejects.toBe('spawn failed');
    expect(logLines()).toEqual(['updater relaunch failed: spawn failed']);
  });

  it('skip stores the version, then forgets the remembered update; a failure keeps it', async () => {
    const { bridge, storage, logic } = updateFixture({ skip_update_version: { ok: null } });
    storage.setItem(AVAILABLE_UPDATE_KEY, JSON.stringify(offerStored('0.14.0')));
    bridge.rejectWith('skip_update_version', { code: 'STORAGE_ERROR' });
    await expect(logic.skipUpdate(offerStored('0.14.0'))).rejects.toEqual({ code: 'STORAGE_ERROR' });
    expect(storage.getItem(AVAILABLE_UPDATE_KEY)).not.toBeNull();
    bridge.resolveWith('skip_update_version', null);
    await logic.skipUpdate(offerStored('0.14.0'));
    expect(storage.getItem(AVAILABLE_UPDATE_KEY)).toBeNull();
    expect(bridge.callsTo('skip_update_version').map((call) => call.args)).toEqual([{ version: '0.14.0' }, { version: '0.14.0' }]);
  });

  it('the log line of an exception carries its message even where the stack lists only frames', async () => {
    const { logic, logLines } = updateFixture();
    const error = new Error('Releases feed request failed (500)');
    error.stack = 'loadReleasePage@jorvabel://localhost/app.js:1:2';
    await logic.logUpdateFailure('release notes', error);
    expect(logLines()).toEqual([
      'updater release notes failed: Error: Releases feed request failed (500)\nloadReleasePage@jorvabel://localhost/app.js:1:2'
    ]);
  });
});
