/** JSON records exchanged with the back end, as the commands send and take them. */

export type ContentType = 'text' | 'link' | 'color' | 'image' | 'file';
export type Theme = 'light' | 'dark' | 'system';
export type LanguagePreference = 'system' | 'en' | 'zh-CN';

export interface SourceApp {
  id: string;
  name: string;
}

/** Keys are present only when known. */
export interface ClipMetadata {
  char_count?: number;
  width?: number;
  height?: number;
  files?: string[];
  file_sizes?: (number | null)[];
}

export interface ClipSummary {
  is_favorite: boolean;
  id: string;
  content_type: ContentType;
  preview: string;
  source_app: SourceApp | null;
  created_at: string;
  last_used_at: string;
  byte_size: number;
  metadata: ClipMetadata;
}

export interface FlavorInfo {
  format: string;
  byte_size: number;
}

export interface ClipDetail extends ClipSummary {
  plain_text: string | null;
  flavors: FlavorInfo[];
}

export interface HistoryQuery {
  query: string;
  page: number;
  page_size: number;
  favorites_only: boolean;
  content_type: ContentType | null;
  source_id: string | null;
  since: string | null;
}

export interface HistoryPage {
  items: ClipSummary[];
  page: number;
  page_size: number;
  total: number;
  total_pages: number;
}

export interface HistorySourceOption {
  id: string;
  name: string;
  available: boolean;
}

export interface HistoryFacets {
  type_total: number;
  type_counts: Partial<Record<ContentType, number>>;
  sources: HistorySourceOption[];
}

/** The history store's filters; every field may be left out. */
export interface HistoryFilters {
  favorites_only?: boolean;
  content_type?: ContentType | null;
  source_id?: string | null;
  time_range?: string | null;
}

export interface Settings {
  retention_days: number | null;
  history_limit: number | null;
  move_used_to_top: boolean;
  restore_browse_position: boolean;
  preserve_search_conditions: boolean;
  trim_whitespace: boolean;
  file_preview_enabled: boolean;
  launch_at_login: boolean;
  hotkey: string;
  theme: Theme;
  language: LanguagePreference;
  tray_click_action: 'recent' | 'history';
  check_updates: boolean;
  last_update_check: string | null;
  skipped_update_version: string | null;
  /** Keys this front end does not know are kept and sent back unchanged. */
  [unknownKey: string]: unknown;
}

export type PasteOutcome =
  | 'pasted'
  | 'copied_permission_required'
  | 'copied_target_lost'
  | 'copied_focus_failed'
  | 'copied_injection_failed'
  | 'already_in_progress'
  | 'copied_unsupported_platform';

export type PreviewOutcome = 'native_opened' | 'native_closed' | 'not_previewable';

export interface PreviewResource {
  data_url: string | null;
  byte_size: number | null;
  access_denied: boolean;
  is_directory: boolean;
}

export interface PreviewCapability {
  provider: string;
  reason: string | null;
  version: string | null;
}

export type RuntimeMode = 'real' | 'demo';

export type OnboardingStep = 'overview' | 'practice' | 'auto_paste' | 'file_preview' | 'system_preview';
export type OnboardingExample = 'image' | 'link' | 'text';

export interface OnboardingState {
  completed_revision: number | null;
  current_step: OnboardingStep | null;
  visited_steps: OnboardingStep[];
  selected_example: OnboardingExample | null;
  /** Other keys of the stored object are kept and written back unchanged. */
  [extraKey: string]: unknown;
}

export type InjectionPermission = 'ready' | 'permission_required' | 'unsupported';

export interface AutoPastePermissionStatus {
  status: InjectionPermission;
  app_location: 'applications' | 'other_bundle' | 'development';
  app_path: string | null;
}

export type PermissionKind = 'accessibility' | 'files';

export type StartupFailureKind = 'in_use' | 'too_new' | 'storage';

export interface StartupFailure {
  /** Normally a `StartupFailureKind`; any other text is shown as a storage failure. */
  kind: string;
  app_version: string;
  database_version: number | null;
  required_version: number | null;
}

/** Payloads of the back end's events. */
export interface SettingsChangedPayload {
  theme: Theme;
  language: LanguagePreference;
}

export interface ThemePreviewPayload {
  theme: Theme;
}

export interface MainPanelRequest {
  selectedId: string | null;
  settings: boolean;
  permissionGuide: boolean;
}

export interface DownloadEvent {
  requestId: string;
  kind: 'progress' | 'finished' | 'error';
  percent: number | null;
  error: string | null;
}

/** What the shell's update check answers when a newer version is offered (see docs/bridge.md). */
export interface ShellUpdate {
  rid: number;
  version: string;
  currentVersion: string;
  date: string | null;
  body: string | null;
}
