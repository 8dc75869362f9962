/**
 * The once-a-day automatic check: armed by the "main" window's layout, it fires 15 s after the
 * page is ready and checks when the user allows it, the last check is a day old, and no other
 * window started one within the last minute.
 */
import type { UpdatePorts } from './ports';

export const AUTO_CHECK_DELAY_MS = 15_000;
export const AUTO_CHECK_INTERVAL_MS = 86_400_000;
export const AUTO_CHECK_LOCK_MS = 60_000;
/** Decimal text of the epoch milliseconds at which an automatic check last started. */
export const UPDATE_CHECK_LOCK_KEY = 'jorvabel.update-check-lock';

type SchedulePorts = Pick<UpdatePorts, 'insideShell' | 'getSettings' | 'clock' | 'wallNow' | 'storage'>;

/**
 * Whether a stored time keeps the next automatic check away: only a readable time less than
 * `interval` ago does. A time in the future (the clock was set back) counts as absent, so a
 * wrong clock never blocks checks.
 */
export function isRecent(stamp: number, now: number, interval: number): boolean {
  return Number.isFinite(stamp) && stamp <= now && now - stamp < interval;
}

async function runIfDue(ports: SchedulePorts, check: () => Promise<unknown>): Promise<void> {
  const settings = await ports.getSettings();
  if (settings.check_updates !== true) return;
  const now = ports.wallNow();
  const last = settings.last_update_check ? Date.parse(settings.last_update_check) : Number.NaN;
  if (isRecent(last, now, AUTO_CHECK_INTERVAL_MS)) return;

  const storage = ports.storage();
  const lockText = storage?.getItem(UPDATE_CHECK_LOCK_KEY) ?? null;
  const lock = lockText === null ? 0 : Number(lockText);
  if (isRecent(lock, now, AUTO_CHECK_LOCK_MS)) return;
  storage?.setItem(UPDATE_CHECK_LOCK_KEY, String(now));
  await check();
}

/**
 * Arms the automatic check; returns the function that disarms it. Outside the shell nothing is
 * armed. A failure inside is dropped: the check logs its own, and its result reaches the user
 * through the remembered update.
 */
export function armAutoUpdateCheck(ports: SchedulePorts, check: () => Promise<unknown>): () => void {
  if (!ports.insideShell()) return () => {};
  const timer = ports.clock.setTimeout(() => {
    runIfDue(ports, check).catch(() => undefined);
  }, AUTO_CHECK_DELAY_MS);
  return () => ports.clock.clearTimeout(timer);
}
