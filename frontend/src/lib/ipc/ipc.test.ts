import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { installMockBridge, removeBridge, type MockBridge } from '$testing/bridge/mock';
import { setResolvedLanguage } from '$lib/i18n';
import * as ipc from '$lib/ipc';

let bridge: MockBridge;

beforeEach(() => {
  bridge = installMockBridge({ windowLabel: 'main' });
  setResolvedLanguage('en');
});

afterEach(() => removeBridge());

describe('buildHistoryRequest', () => {
  const now = new Date('2024-03-10T12:00:00.000Z');

  it('fills every key with its default when nothing is given', () => {
    expect(ipc.buildHistoryRequest(undefined, undefined, undefined, undefined, now)).toEqual({
      query: '',
      page: 1,
      page_size: 10,
      favorites_only: false,
      content_type: null,
      source_id: null,
      since: null
    });
  });

  it.each([
    ['day', '2024-03-09T12:00:00.000Z'],
    ['week', '2024-03-03T12:00:00.000Z'],
    ['month', '2024-02-09T12:00:00.000Z'],
    ['year', null],
    ['constructor', null],
    ['', null],
    [null, null]
  ])('time range %j gives since %j', (range, since) => {
    expect(ipc.buildHistoryRequest('', 1, { time_range: range }, 10, now).since).toBe(since);
  });

  it('passes the filters and the query through', () => {
    const request = ipc.buildHistoryRequest('needle', 3, { favorites_only: true, content_type: 'image', source_id: 'app' }, 25, now);
    expect(request).toMatchObject({ query: 'needle', page: 3, page_size: 25, favorites_only: true, content_type: 'image', source_id: 'app' });
  });
});

describe('command wrappers', () => {
  // Each row: a call, the command name and the arguments the back end must receive.
  const cases: [string, () => Promise<unknown>, string, Record<string, unknown>][] = [
    ['queryHistory defaults', () => ipc.queryHistory(), 'query_history', { request: expect.objectContaining({ query: '', page: 1, page_size: 10 }) }],
    ['getHistoryFacets', () => ipc.getHistoryFacets('q', { content_type: 'text' }), 'get_history_facets', { request: expect.objectContaining({ query: 'q', page: 1, page_size: 10, content_type: 'text' }), sourceQuery: '' }],
    ['getClipPage', () => ipc.getClipPage('c1'), 'get_clip_page', { id: 'c1', pageSize: 10 }],
    ['getClipFileAsset', () => ipc.getClipFileAsset('c1', 2), 'get_clip_file_asset', { id: 'c1', index: 2 }],
    ['getSourceAppIcon', () => ipc.getSourceAppIcon('c1'), 'get_source_app_icon', { id: 'c1' }],
    ['previewClip default index', () => ipc.previewClip('c1'), 'preview_clip', { id: 'c1', index: 0 }],
    ['openClipLink default', () => ipc.openClipLink('c1'), 'open_clip_link', { id: 'c1', originOnly: false }],
    ['copyClip default', () => ipc.copyClip('c1'), 'copy_clip', { id: 'c1', plainText: false }],
    ['pasteClip plain', () => ipc.pasteClip('c1', true), 'paste_clip', { id: 'c1', plainText: true }],
    ['setClipFavorite', () => ipc.setClipFavorite('c1', true), 'set_clip_favorite', { id: 'c1', favorite: true }],
    ['showFullPanel defaults', () => ipc.showFullPanel(), 'show_full_panel', { selectedId: null, settings: false, permissionGuide: false }],
    ['setQuickSelection none', () => ipc.setQuickSelection(null), 'set_quick_selection', { id: null }],
    ['setHotkeyRecording', () => ipc.setHotkeyRecording(true), 'set_hotkey_recording', { recording: true }],
    ['skipUpdateVersion', () => ipc.skipUpdateVersion('1.2.3'), 'skip_update_version', { version: '1.2.3' }],
    ['setLanguagePreference', () => ipc.setLanguagePreference('zh-CN'), 'set_language_preference', { language: 'zh-CN' }],
    ['previewOnboardingExample', () => ipc.previewOnboardingExample('link', false), 'preview_onboarding_example', { example: 'link', open: false }],
    ['openPermissionGuide', () => ipc.openPermissionGuide('files'), 'open_permission_guide', { kind: 'files' }],
    ['startCurrentAppDrag', () => ipc.startCurrentAppDrag(), 'start_current_app_drag', { restart: false }],
    ['revealCurrentApp', () => ipc.revealCurrentApp(), 'reveal_current_app', { restart: false }],
    ['closePermissionGuide', () => ipc.closePermissionGuide(true), 'close_permission_guide', { restart: true }],
    ['getAutoPastePermissionStatus', () => ipc.getAutoPastePermissionStatus(), 'get_auto_paste_permission_status', {}],
    ['startUpdateDownload', () => ipc.startUpdateDownload('2.0.0', 'r-1'), 'start_update_download', { expectedVersion: '2.0.0', requestId: 'r-1' }],
    ['installDownloadedUpdate', () => ipc.installDownloadedUpdate('2.0.0'), 'install_downloaded_update', { expectedVersion: '2.0.0' }],
    ['updateSettings', () => ipc.updateSettings({ hotkey: 'Control+Command+C' } as ipc.Settings), 'update_settings', { settings: { hotkey: 'Control+Command+C' } }],
    ['appVersion', () => ipc.appVersion(), 'plugin:app|version', {}],
    ['checkUpdate', () => ipc.checkUpdate(), 'plugin:updater|check', { timeout: 30000 }],
    ['closeResource', () => ipc.closeResource(7), 'plugin:resources|close', { rid: 7 }],
    ['writeLog', () => ipc.writeLog(5, 'updater check failed: x'), 'plugin:log|log', { level: 5, message: 'updater check failed: x' }],
    ['restartProcess', () => ipc.restartProcess(), 'plugin:process|restart', {}]
  ];

  it.each(cases)('%s sends %s with its arguments', async (_name, call, command, args) => {
    bridge.resolveWith(command, null);
    await call();
    expect(bridge.calls).toHaveLength(1);
    expect(bridge.calls[0].command).toBe(command);
    expect(bridge.calls[0].args).toEqual(args);
  });

  it('resolves with the answer and rejects with the error value unchanged', async () => {
    bridge.resolveWith('get_clip_page', 4).rejectWith('get_clip', { code: 'NOT_FOUND' }).rejectWith('cancel_update_download', 'updater state lock poisoned');
    await expect(ipc.getClipPage('x')).resolves.toBe(4);
    await expect(ipc.getClip('x')).rejects.toEqual({ code: 'NOT_FOUND' });
    await expect(ipc.cancelUpdateDownload()).rejects.toBe('updater state lock poisoned');
  });

  it('rejects (never throws) outside the shell and when the bridge throws', async () => {
    removeBridge();
    expect(ipc.isInsideShell()).toBe(false);
    expect(ipc.currentWindowLabel()).toBeNull();
    await expect(ipc.getSettings()).rejects.toBe(ipc.OUTSIDE_SHELL_ERROR);
    await expect(ipc.listen('history_changed', () => {})).rejects.toBe(ipc.OUTSIDE_SHELL_ERROR);

    const throwing = installMockBridge();
    throwing.invoke = () => {
      throw new Error('bridge broke');
    };
    await expect(ipc.getSettings()).rejects.toThrow('bridge broke');
  });
});

describe('events', () => {
  it('delivers payloads until the remove function runs, which is safe to repeat', async () => {
    const seen: unknown[] = [];
    const unlisten = await ipc.listen('history_changed', (event) => seen.push(event.payload));
    await bridge.deliver('history_changed', { latest_id: 'a' });
    await bridge.deliver('settings_changed', { theme: 'dark' });
    await unlisten();
    await unlisten();
    expect(await bridge.deliver('history_changed', { latest_id: 'b' })).toBe(0);
    expect(seen).toEqual([{ latest_id: 'a' }]);
    expect(bridge.callsTo('plugin:event|unlisten')).toHaveLength(1);
    expect(bridge.listenerCount()).toBe(0);
  });

  it('emit reaches every window, this one included', async () => {
    const seen: unknown[] = [];
    await ipc.listen('theme_preview', (event) => seen.push(event.payload));
    await ipc.emit('theme_preview', { theme: 'light' });
    await bridge.flushEvents();
    expect(seen).toEqual([{ theme: 'light' }]);
    expect(bridge.emitted).toEqual([{ event: 'theme_preview', payload: { theme: 'light' } }]);
  });

  it('a refused registration rejects with the shell text', async () => {
    bridge.rejectWith('plugin:event|emit', 'Command plugin:event|emit not allowed by ACL');
    await expect(ipc.emit('theme_preview', { theme: 'dark' })).rejects.toBe('Command plugin:event|emit not allowed by ACL');
    expect(bridge.emitted).toEqual([]);
  });
});

describe('errorText', () => {
  it.each([
    [{ code: 'NOT_FOUND' }, 'The requested item was not found.'],
    [{ code: 'VALIDATION_ERROR' }, 'The request is invalid.'],
    [{ code: 'HOTKEY_INVALID_FORMAT' }, 'The shortcut format is invalid.'],
    [{ code: 'HOTKEY_MISSING_MODIFIER' }, 'The shortcut must contain a modifier and a main key.'],
    [{ code: 'HOTKEY_UNSUPPORTED_KEY' }, 'The shortcut contains an unsupported key.'],
    [{ code: 'HOTKEY_DUPLICATE_MODIFIER' }, 'The shortcut contains an invalid or duplicate modifier.'],
    [{ code: 'HOTKEY_UNAVAILABLE' }, 'That shortcut could not be registered and may be in use by another application.'],
    [{ code: 'STORAGE_ERROR' }, 'A storage operation failed.'],
    [{ code: 'CLIPBOARD_ERROR' }, 'A clipboard operation failed.'],
    [{ code: 'PLATFORM_ERROR' }, 'A system integration operation failed.'],
    [{ code: 'UPDATE_UNSUPPORTED' }, 'Automatic updates are unavailable in this environment.'],
    [{ code: 'UPDATE_CHANGED' }, 'The available version changed. Check again.'],
    [{ code: 'DATABASE_IN_USE' }, 'An unexpected error occurred.'],
    [{ code: 'DATABASE_TOO_NEW' }, 'An unexpected error occurred.'],
    [{ code: 'toString' }, 'An unexpected error occurred.'],
    [{ code: null }, 'An unexpected error occurred.'],
    ['UPDATE_CHANGED', 'An unexpected error occurred.'],
    [new Error('boom'), 'An unexpected error occurred.'],
    [null, 'An unexpected error occurred.'],
    [undefined, 'An unexpected error occurred.']
  ])('%j reads %j', (error, text) => {
    expect(ipc.errorText(error)).toBe(text);
  });

  it('follows the window language', () => {
    setResolvedLanguage('zh-CN');
    expect(ipc.errorText({ code: 'HOTKEY_UNAVAILABLE' })).toBe('无法注册该快捷键，可能已被其他应用占用。');
    expect(ipc.errorText('bare')).toBe('发生未知错误。');
  });
});

describe('pasteOutcomeText', () => {
  it.each([
    ['pasted', ''],
    ['copied_permission_required', 'Copied; allow Accessibility permission to paste automatically'],
    ['copied_target_lost', 'Copied; the original window closed, so paste manually'],
    ['copied_focus_failed', 'Copied; could not restore the original window, so paste manually'],
    ['copied_injection_failed', 'Copied; the system blocked automatic paste, so paste manually'],
    ['already_in_progress', 'The previous paste is still in progress; try again shortly'],
    ['copied_unsupported_platform', 'Copied; automatic paste is unavailable on this platform'],
    // Outcomes this front end does not know must still tell the user something.
    ['copied_somehow', 'An unexpected error occurred.'],
    ['hasOwnProperty', 'An unexpected error occurred.'],
    [null, 'An unexpected error occurred.'],
    [undefined, 'An unexpected error occurred.']
  ])('%j reads %j', (outcome, text) => {
    expect(ipc.pasteOutcomeText(outcome)).toBe(text);
  });
});

describe('canPreview', () => {
  const available = { provider: 'macos_quicklook', reason: null, version: null };
  const unavailable = { provider: 'unavailable', reason: 'x', version: null };
  it.each([
    [available, 'text', true],
    [available, undefined, false],
    [available, null, false],
    [unavailable, 'image', false],
    [null, 'image', false]
  ])('capability %j with %j gives %j', (capability, contentType, expected) => {
    expect(ipc.canPreview(capability, contentType)).toBe(expected);
  });
});
