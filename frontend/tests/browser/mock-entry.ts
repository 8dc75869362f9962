// Installs the mock bridge in a test page before any page script runs. The runner sets
// window.__JORVABEL_MOCK_OPTIONS__ first; the test drives the mock through window.__JORVABEL_BRIDGE__.
// A case that needs computed answers registers window.__JORVABEL_MOCK_SETUP__ in an earlier init
// script; it runs once the mock is installed, with the helpers below. With a "history" fixture in
// the options, an in-page history back end answers the history commands first; the test reaches
// its state through window.__JORVABEL_HISTORY__. A case may open several pages in one browser
// context (they share local storage); an emit of one page reaches the others.
import { installMockBridge, type MockBridge, type MockBridgeOptions } from '../support/bridge/mock';
import { pagedHistory, sampleClip, sampleClips } from '../support/bridge/mock-history';
import { installHistoryBackend, type HistoryFixture } from './history-backend';

/** A small picture as a PNG data URL, different for each seed: stands in for a clip thumbnail. */
function paintThumbnail(seed: string, width = 128, height = 72): string {
  const canvas = document.createElement('canvas');
  canvas.width = width;
  canvas.height = height;
  const context = canvas.getContext('2d');
  if (!context) return '';
  let hash = 0;
  for (const character of seed) hash = (hash * 31 + character.charCodeAt(0)) >>> 0;
  const hue = (hash * 137) % 360;
  const sky = context.createLinearGradient(0, 0, 0, height);
  sky.addColorStop(0, `hsl(${hue}, 70%, 72%)`);
  sky.addColorStop(1, `hsl(${(hue + 40) % 360}, 60%, 45%)`);
  context.fillStyle = sky;
  context.fillRect(0, 0, width, height);
  context.fillStyle = `hsl(${(hue + 180) % 360}, 45%, 30%)`;
  context.beginPath();
  context.moveTo(0, height);
  context.lineTo(width * 0.35, height * 0.45);
  context.lineTo(width * 0.6, height * 0.75);
  context.lineTo(width * 0.8, height * 0.5);
  context.lineTo(width, height);
  context.fill();
  context.fillStyle = 'rgba(255, 255, 255, 0.85)';
  context.beginPath();
  context.arc(width * 0.78, height * 0.28, height * 0.12, 0, Math.PI * 2);
  context.fill();
  return canvas.toDataURL('image/png');
}

const helpers = { pagedHistory, sampleClip, sampleClips, paintThumbnail };

type Setup = (bridge: MockBridge, tools: typeof helpers) => void;
const scope = globalThis as {
  __JORVABEL_MOCK_OPTIONS__?: MockBridgeOptions & { history?: HistoryFixture };
  __JORVABEL_HISTORY__?: HistoryFixture;
  __JORVABEL_MOCK_SETUP__?: Setup;
  __JORVABEL_MOCK_HELPERS__?: typeof helpers;
};

scope.__JORVABEL_MOCK_HELPERS__ = helpers;
const options = scope.__JORVABEL_MOCK_OPTIONS__ ?? {};
const bridge = installMockBridge(options);
// The runner relays what this page emits to the case's other pages, as the shell sends an emit to
// every window.
const relay = (globalThis as { __jorvabelRelayEmit?: (event: string, payload: unknown) => void }).__jorvabelRelayEmit;
if (typeof relay === 'function') bridge.onEmit = (event, payload) => relay(event, payload);
if (options.history) scope.__JORVABEL_HISTORY__ = installHistoryBackend(bridge, options.history, options.answers ?? {});
if (typeof scope.__JORVABEL_MOCK_SETUP__ === 'function') scope.__JORVABEL_MOCK_SETUP__(bridge, helpers);
