/** User texts for failed calls and paste results; never empty except for a completed paste. */
import { translate } from '$lib/i18n';

/** The code of an {"code"} error object as text; the empty text for anything else. */
export function errorCode(error: unknown): string {
  if (error !== null && typeof error === 'object' && 'code' in error) {
    return String((error as { code: unknown }).code);
  }
  return '';
}

const ERROR_KEYS: Record<string, string> = {
  NOT_FOUND: 'error.notFound',
  VALIDATION_ERROR: 'error.validation',
  HOTKEY_INVALID_FORMAT: 'error.hotkeyInvalidFormat',
  HOTKEY_MISSING_MODIFIER: 'error.hotkeyMissingModifier',
  HOTKEY_UNSUPPORTED_KEY: 'error.hotkeyUnsupportedKey',
  HOTKEY_DUPLICATE_MODIFIER: 'error.hotkeyDuplicateModifier',
  HOTKEY_UNAVAILABLE: 'error.hotkeyUnavailable',
  STORAGE_ERROR: 'error.storage',
  CLIPBOARD_ERROR: 'error.clipboard',
  PLATFORM_ERROR: 'error.platform',
  UPDATE_UNSUPPORTED: 'update.unsupported',
  UPDATE_CHANGED: 'update.changed'
};

const UNKNOWN_ERROR_KEY = 'error.unknown';

/** The catalogue key errorText uses for an error value. */
export function errorKey(error: unknown): string {
  const code = errorCode(error);
  return Object.hasOwn(ERROR_KEYS, code) ? ERROR_KEYS[code] : UNKNOWN_ERROR_KEY;
}

/** The user text for any rejected call, in the window's language. */
export function errorText(error: unknown): string {
  return translate(errorKey(error));
}

const PASTE_KEYS: Record<string, string> = {
  copied_permission_required: 'paste.permission',
  copied_target_lost: 'paste.targetLost',
  copied_focus_failed: 'paste.focusFailed',
  copied_injection_failed: 'paste.injectionFailed',
  already_in_progress: 'paste.inProgress',
  copied_unsupported_platform: 'paste.unsupported'
};

/**
 * The status text after "paste_clip" resolved: empty for "pasted" (nothing is shown). An outcome
 * this front end does not know shows the unknown-error text, so a status is never silently empty.
 */
export function pasteOutcomeText(outcome: unknown): string {
  if (outcome === 'pasted') return '';
  const key =
    typeof outcome === 'string' && Object.hasOwn(PASTE_KEYS, outcome) ? PASTE_KEYS[outcome] : UNKNOWN_ERROR_KEY;
  return translate(key);
}

