import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { installMockBridge, removeBridge, type MockBridge } from '$testing/bridge/mock';
import { applyTheme, previewTheme, THEME_ATTRIBUTE } from './theme';

/** The few members of the document root the theme touches. */
function fakeRoot() {
  const attributes = new Map<string, string>();
  return {
    attributes,
    setAttribute: (name: string, value: string) => attributes.set(name, value),
    removeAttribute: (name: string) => attributes.delete(name)
  };
}

let root: ReturnType<typeof fakeRoot>;
let bridge: MockBridge;

beforeEach(() => {
  root = fakeRoot();
  vi.stubGlobal('document', { documentElement: root });
  bridge = installMockBridge({ windowLabel: 'main' });
});

afterEach(() => {
  vi.unstubAllGlobals();
  removeBridge();
});

describe('applyTheme', () => {
  it.each([
    [['light'], 'light'],
    [['dark'], 'dark'],
    [['light', 'system'], undefined],
    [['dark', 'purple'], undefined],
    [['dark', undefined], undefined]
  ])('%j leaves data-theme %j', (themes, attribute) => {
    for (const theme of themes) applyTheme(theme);
    expect(root.attributes.get(THEME_ATTRIBUTE)).toBe(attribute);
  });
});

describe('previewTheme', () => {
  it('applies here and sends the theme to every window', async () => {
    previewTheme('light');
    expect(root.attributes.get(THEME_ATTRIBUTE)).toBe('light');
    await vi.waitFor(() => expect(bridge.emitted).toEqual([{ event: 'theme_preview', payload: { theme: 'light' } }]));
  });

  it('still applies here when the send is refused, and leaves no rejection behind', async () => {
    bridge.rejectWith('plugin:event|emit', 'Command plugin:event|emit not allowed by ACL');
    previewTheme('dark');
    expect(root.attributes.get(THEME_ATTRIBUTE)).toBe('dark');
    await vi.waitFor(() => expect(bridge.callsTo('plugin:event|emit')).toHaveLength(1));
  });
});
