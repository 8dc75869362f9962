// What every browser case file shares: the deadline of its waits, a stored settings record and
// the two assertions.

export const DEADLINE_MS = 10_000;

export const SETTINGS = {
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
  language: 'system',
  tray_click_action: 'recent',
  check_updates: true,
  last_update_check: null,
  skipped_update_version: null
};

export function assert(condition, message) {
  if (!condition) throw new Error(message);
}

export function assertEqual(actual, expected, what) {
  const a = JSON.stringify(actual);
  const e = JSON.stringify(expected);
  if (a !== e) throw new Error(`${what}: expected ${e}, got ${a}`);
}
