/**
 * One wrapper per back-end command: the only place that knows command names and argument keys.
 * Top-level argument keys are lower camel case; records inside them keep their own keys.
 * Every wrapper resolves with the command's answer or rejects with its error value unchanged.
 */
import { buildHistoryRequest, DEFAULT_PAGE_SIZE } from './history-request';
import { invokeCommand } from './invoke';
import type {
  AutoPastePermissionStatus,
  ClipDetail,
  HistoryFacets,
  HistoryFilters,
  HistoryPage,
  LanguagePreference,
  OnboardingExample,
  OnboardingState,
  PasteOutcome,
  PermissionKind,
  PreviewCapability,
  PreviewOutcome,
  PreviewResource,
  RuntimeMode,
  Settings,
  StartupFailure
} from './types';

// History, clips and panels.

export function queryHistory(
  query = '',
  page = 1,
  filters: HistoryFilters = {},
  pageSize: number = DEFAULT_PAGE_SIZE
): Promise<HistoryPage> {
  return invokeCommand('query_history', { request: buildHistoryRequest(query, page, filters, pageSize) });
}

export function getHistoryFacets(query = '', filters: HistoryFilters = {}, sourceQuery = ''): Promise<HistoryFacets> {
  return invokeCommand('get_history_facets', { request: buildHistoryRequest(query, 1, filters), sourceQuery });
}

export function getClip(id: string): Promise<ClipDetail> {
  return invokeCommand('get_clip', { id });
}

/** The page of the whole history (page size 10) that holds the clip. */
export function getClipPage(id: string): Promise<number> {
  return invokeCommand('get_clip_page', { id, pageSize: DEFAULT_PAGE_SIZE });
}

export function getClipAsset(id: string): Promise<PreviewResource> {
  return invokeCommand('get_clip_asset', { id });
}

export function getClipFileAsset(id: string, index: number): Promise<PreviewResource> {
  return invokeCommand('get_clip_file_asset', { id, index });
}

export function getClipThumbnail(id: string): Promise<PreviewResource> {
  return invokeCommand('get_clip_thumbnail', { id });
}

/** Icon of the clip's source application; takes the clip's id. */
export function getSourceAppIcon(id: string): Promise<PreviewResource> {
  return invokeCommand('get_source_app_icon', { id });
}

export function getPreviewCapability(): Promise<PreviewCapability> {
  return invokeCommand('get_preview_capability');
}

export function previewClip(id: string, index = 0): Promise<PreviewOutcome> {
  return invokeCommand('preview_clip', { id, index });
}

export function openClipLink(id: string, originOnly = false): Promise<null> {
  return invokeCommand('open_clip_link', { id, originOnly });
}

/** Resolves true when the clip moved to the top of the history. */
export function copyClip(id: string, plainText = false): Promise<boolean> {
  return invokeCommand('copy_clip', { id, plainText });
}

export function pasteClip(id: string, plainText = false): Promise<PasteOutcome> {
  return invokeCommand('paste_clip', { id, plainText });
}

export function deleteClip(id: string): Promise<null> {
  return invokeCommand('delete_clip', { id });
}

export function setClipFavorite(id: string, favorite: boolean): Promise<null> {
  return invokeCommand('set_clip_favorite', { id, favorite });
}

/** Resolves with the number of clips deleted. */
export function clearHistory(): Promise<number> {
  return invokeCommand('clear_history');
}

/** Hides the calling window's panel. */
export function hidePanel(): Promise<null> {
  return invokeCommand('hide_panel');
}

export function showFullPanel(selectedId: string | null = null, settings = false, permissionGuide = false): Promise<null> {
  return invokeCommand('show_full_panel', { selectedId, settings, permissionGuide });
}

export function setQuickSelection(id: string | null): Promise<null> {
  return invokeCommand('set_quick_selection', { id });
}

export function performPagerHaptic(): Promise<null> {
  return invokeCommand('perform_pager_haptic');
}

export function getRuntimeMode(): Promise<RuntimeMode> {
  return invokeCommand('get_runtime_mode');
}

export function enterDemoMode(): Promise<RuntimeMode> {
  return invokeCommand('enter_demo_mode');
}

export function exitDemoMode(): Promise<RuntimeMode> {
  return invokeCommand('exit_demo_mode');
}

// Settings and system.

export function getSettings(): Promise<Settings> {
  return invokeCommand('get_settings');
}

/** Sends the whole record; resolves with the record as stored. */
export function updateSettings(settings: Settings): Promise<Settings> {
  return invokeCommand('update_settings', { settings });
}

export function setHotkeyRecording(recording: boolean): Promise<null> {
  return invokeCommand('set_hotkey_recording', { recording });
}

/** Resolves with the stored time text of the check. */
export function recordUpdateCheck(): Promise<string> {
  return invokeCommand('record_update_check');
}

export function skipUpdateVersion(version: string): Promise<null> {
  return invokeCommand('skip_update_version', { version });
}

export function openReleasePage(): Promise<null> {
  return invokeCommand('open_release_page');
}

export function openLogDir(): Promise<null> {
  return invokeCommand('open_log_dir');
}

export function openWebsite(): Promise<null> {
  return invokeCommand('open_website');
}

export function openRepository(): Promise<null> {
  return invokeCommand('open_repository');
}

export function openQuicklookInstallPage(): Promise<null> {
  return invokeCommand('open_quicklook_install_page');
}

export function openFilePreviewSettings(): Promise<null> {
  return invokeCommand('open_file_preview_settings');
}

/** The program exits; no answer arrives, so the promise may never settle. */
export function quitApp(): Promise<null> {
  return invokeCommand('quit_app');
}

/** The start-up failure record, or null when the program started normally. */
export function getStartupFailure(): Promise<StartupFailure | null> {
  return invokeCommand('get_startup_failure');
}

// Onboarding and permissions.

export function getOnboardingState(): Promise<OnboardingState> {
  return invokeCommand('get_onboarding_state');
}

export function saveOnboardingState(onboarding: OnboardingState): Promise<OnboardingState> {
  return invokeCommand('save_onboarding_state', { onboarding });
}

export function setLanguagePreference(language: LanguagePreference): Promise<LanguagePreference> {
  return invokeCommand('set_language_preference', { language });
}

export function previewOnboardingExample(example: OnboardingExample, open: boolean): Promise<PreviewOutcome> {
  return invokeCommand('preview_onboarding_example', { example, open });
}

export function getAutoPastePermissionStatus(): Promise<AutoPastePermissionStatus> {
  return invokeCommand('get_auto_paste_permission_status');
}

export function openPermissionGuide(kind: PermissionKind): Promise<null> {
  return invokeCommand('open_permission_guide', { kind });
}

// The permission-guide page sends "restart" with these calls; the back end ignores it.

export function startCurrentAppDrag(): Promise<null> {
  return invokeCommand('start_current_app_drag', { restart: false });
}

export function revealCurrentApp(): Promise<null> {
  return invokeCommand('reveal_current_app', { restart: false });
}

export function closePermissionGuide(restart: boolean): Promise<null> {
  return invokeCommand('close_permission_guide', { restart });
}

// Updates. These four reject with a bare text, not an {"code"} object.

export function startUpdateDownload(expectedVersion: string, requestId: string): Promise<null> {
  return invokeCommand('start_update_download', { expectedVersion, requestId });
}

export function cancelUpdateDownload(): Promise<null> {
  return invokeCommand('cancel_update_download');
}

export function discardDownloadedUpdate(): Promise<null> {
  return invokeCommand('discard_downloaded_update');
}

export function installDownloadedUpdate(expectedVersion: string): Promise<null> {
  return invokeCommand('install_downloaded_update', { expectedVersion });
}
