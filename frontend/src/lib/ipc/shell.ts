/**
 * The shell's own plug-in commands that the pages call directly. The shell runs them only for
 * windows whose grants allow them ("main" for all of these); a refused call rejects with the bare
 * text "Command <key> not allowed by ACL".
 */
import { invokeCommand } from './invoke';
import type { ShellUpdate } from './types';

/** Default time limit of the page's update check, in milliseconds. */
export const UPDATE_CHECK_TIMEOUT_MS = 30_000;

/** Log level of an error in the shell's log command. */
export const LOG_LEVEL_ERROR = 5;

/** The application's version as the shell reports it. */
export function appVersion(): Promise<string> {
  return invokeCommand('plugin:app|version');
}

/**
 * Asks the shell's update service for a newer version. Resolves with null when there is none, else
 * with the offer and the handle ("rid") that `closeResource` must release.
 */
export function checkUpdate(timeoutMs: number = UPDATE_CHECK_TIMEOUT_MS): Promise<ShellUpdate | null> {
  return invokeCommand('plugin:updater|check', { timeout: timeoutMs });
}

/** Releases a handle the shell returned (the update check's). */
export function closeResource(rid: number): Promise<null> {
  return invokeCommand('plugin:resources|close', { rid });
}

/** Writes one line to the application log; level 5 is error. */
export function writeLog(level: number, message: string): Promise<null> {
  return invokeCommand('plugin:log|log', { level, message });
}

/** Restarts the program; on success the page goes away. */
export function restartProcess(): Promise<null> {
  return invokeCommand('plugin:process|restart');
}
