/**
 * The update logic over the mock bridge for tests: the real IPC wrappers, a manual clock whose
 * wall time starts at BASE_TIME, and a storage in memory.
 */
import { installMockBridge, type MockAnswer, type MockBridge } from '$testing/bridge/mock';
import type { Settings } from '$lib/ipc';
import { ManualClock } from '$lib/time/manual-clock';
import { createUpdateLogic, type UpdateLogic } from '$lib/updates/logic';
import { shellUpdatePorts, type KeyValueStorage, type UpdatePorts } from '$lib/updates/ports';

export const BASE_TIME = Date.parse('2026-12-17T12:00:00.000Z');

export const STORED_SETTINGS: Settings = {
  retention_days: 30,
  history_limit: 500,
  move_used_to_top: true,
  restore_browse_position: false,
  preserve_search_conditions: false,
  trim_whitespace: false,
  file_preview_enabled: false,
  launch_at_login: false,
  hotkey: 'Control+Command+C',
  theme: 'system',
  language: 'en',
  tray_click_action: 'recent',
  check_updates: true,
  last_update_check: null,
  skipped_update_version: null
};

export class MemoryStorage implements KeyValueStorage {
  readonly items = new Map<string, string>();
  getItem(key: string): string | null {
    return this.items.get(key) ?? null;
  }
  setItem(key: string, value: string): void {
    this.items.set(key, String(value));
  }
  removeItem(key: string): void {
    this.items.delete(key);
  }
}

export interface UpdateFixture {
  bridge: MockBridge;
  clock: ManualClock;
  storage: MemoryStorage;
  ports: UpdatePorts;
  logic: UpdateLogic;
  /** The messages written through the shell's log command. */
  logLines: () => string[];
}

export function shellOffer(version: string, extra: Record<string, unknown> = {}) {
  return { rid: 7, version, currentVersion: '0.13.0', date: '2026-12-01T00:00:00Z', body: '  Notes \n', ...extra };
}

/** A main window running version 0.13.0 whose shell finds no update, unless answers say otherwise. */
export function updateFixture(answers: Record<string, MockAnswer> = {}, settings: Partial<Settings> = {}): UpdateFixture {
  const bridge = installMockBridge({
    answers: {
      'plugin:app|version': { ok: '0.13.0' },
      'plugin:updater|check': { ok: null },
      'plugin:resources|close': { ok: null },
      'plugin:log|log': { ok: null },
      record_update_check: { ok: '2026-12-17T12:00:00+00:00' },
      get_settings: { ok: { ...STORED_SETTINGS, ...settings } },
      ...answers
    }
  });
  const clock = new ManualClock();
  const storage = new MemoryStorage();
  const ports: UpdatePorts = {
    ...shellUpdatePorts(),
    clock,
    wallNow: () => BASE_TIME + clock.now(),
    storage: () => storage
  };
  const logLines = () => bridge.callsTo('plugin:log|log').map((call) => String(call.args.message));
  return { bridge, clock, storage, ports, logic: createUpdateLogic(ports), logLines };
}
