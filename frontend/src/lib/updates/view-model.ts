/**
 * What the updates section shows for a state of the update controller: the status and detail
 * texts, the progress bar, the buttons (the last one primary) and the live region's role. Pure:
 * the same state and language give the same view.
 */
import { formatDateTime, formatNumber, translate } from '$lib/i18n';
import type { UpdateController } from './controller.svelte';
import { DEVELOPMENT_VERSION, UNKNOWN_VERSION } from './versions';

export type UpdateAction = 'cancel' | 'skip' | 'install' | 'retry' | 'download';

export interface UpdateButton {
  action: UpdateAction;
  label: string;
  primary: boolean;
}

export interface UpdateProgressView {
  /** 0 to 100, or null while the size is unknown (the sliding bar). */
  percent: number | null;
  /** The "42%" label; null while the size is unknown. */
  label: string | null;
  /** Accessible value text: the label, or "Downloading…". */
  valueText: string;
}

export interface UpdateView {
  /** "Current version …" of the head row. */
  versionLine: string;
  status: string;
  /** The status in the danger colour (an error other than "unsupported"). */
  danger: boolean;
  detail: string;
  progress: UpdateProgressView | null;
  buttons: UpdateButton[];
  liveRole: 'alert' | 'status';
  liveText: string;
  checking: boolean;
  refreshDisabled: boolean;
}

export type UpdateState = Pick<
  UpdateController,
  'phase' | 'update' | 'progress' | 'errorSource' | 'appVersion' | 'skippedVersion' | 'displayStatus' | 'busy'
>;

/** The version as the user reads it: the two sentinels have texts of their own. */
export function displayedVersion(version: string): string {
  if (version === DEVELOPMENT_VERSION) return translate('update.devVersion');
  if (version === UNKNOWN_VERSION) return translate('common.unknown');
  return version;
}

function lastCheckText(lastCheck: string | null | undefined): string {
  return lastCheck ? translate('settings.lastChecked', { time: formatDateTime(lastCheck) }) : translate('settings.notChecked');
}

function statusText(state: UpdateState, lastCheck: string | null | undefined): string {
  const version = state.update?.version ?? '';
  const skipped = translate('settings.skippedVersion', { version: state.skippedVersion ?? '' });
  switch (state.phase) {
    case 'checking':
      if (state.displayStatus === 'current') return translate('settings.updateCurrent');
      if (state.displayStatus === 'available' && state.update) return translate('settings.newVersion', { version });
      if (state.displayStatus === 'skipped') return skipped;
      return translate('settings.checkingLong');
    case 'current':
      return translate('settings.updateCurrent');
    case 'skipped':
      return skipped;
    case 'downloading':
      return translate('settings.downloadingVersion', { version });
    case 'downloaded':
      return translate('settings.downloadedVersion', { version });
    case 'installing':
      return translate('settings.installing');
    case 'error':
      switch (state.errorSource) {
        case 'unsupported':
          return translate('settings.devUpdate');
        case 'install':
          return translate('settings.installFailedTitle');
        case 'relaunch':
          return translate('settings.restartFailedTitle');
        case 'download':
          return translate('settings.downloadFailedTitle');
        default:
          return translate('settings.checkFailedTitle');
      }
    case 'idle':
      return state.update ? translate('settings.newVersion', { version }) : lastCheckText(lastCheck);
  }
}

function detailText(state: UpdateState, lastCheck: string | null | undefined): string {
  switch (state.phase) {
    case 'checking':
      return state.displayStatus ? translate('settings.checkingLong') : '';
    case 'current':
      return lastCheckText(lastCheck);
    case 'error':
      switch (state.errorSource) {
        case 'download':
        case 'check':
          return translate('settings.checkConnection');
        case 'install':
          return translate('settings.packageRetained');
        case 'relaunch':
          return translate('settings.updateInstalled');
        default:
          return '';
      }
    default:
      return '';
  }
}

function buttonRow(state: UpdateState): [UpdateAction, string][] {
  const skip: [UpdateAction, string] = ['skip', 'settings.skipVersion'];
  const retry: [UpdateAction, string] = ['retry', 'settings.retry'];
  if (state.phase === 'downloading') return [['cancel', 'common.cancel']];
  if (state.phase === 'downloaded') return [skip, ['install', 'settings.installRestart']];
  if (state.phase === 'error') {
    if (state.errorSource === 'relaunch') return [['retry', 'settings.restart']];
    if (state.errorSource === 'download' || state.errorSource === 'install') return [skip, retry];
    if (state.errorSource === 'check') return [retry];
  }
  if (state.update && state.phase !== 'installing' && state.phase !== 'checking') {
    return [skip, ['download', 'settings.download']];
  }
  return [];
}

function progressView(state: UpdateState): UpdateProgressView | null {
  if (state.phase !== 'downloading') return null;
  if (state.progress === null) return { percent: null, label: null, valueText: translate('settings.downloading') };
  const label = `${formatNumber(state.progress)}%`;
  return { percent: state.progress, label, valueText: label };
}

export function viewModel(state: UpdateState, settings: { last_update_check?: string | null } | null): UpdateView {
  const lastCheck = settings?.last_update_check ?? null;
  const status = statusText(state, lastCheck);
  const detail = detailText(state, lastCheck);
  const row = buttonRow(state);
  return {
    versionLine: translate('settings.currentVersion', { version: displayedVersion(state.appVersion) }),
    status,
    danger: state.phase === 'error' && state.errorSource !== 'unsupported',
    detail,
    progress: progressView(state),
    buttons: row.map(([action, key], index) => ({ action, label: translate(key), primary: index === row.length - 1 })),
    liveRole: state.phase === 'error' ? 'alert' : 'status',
    liveText: detail ? `${status} ${detail}` : status,
    checking: state.phase === 'checking',
    refreshDisabled: state.phase === 'checking' || state.busy
  };
}
