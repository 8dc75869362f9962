// Installs the mock bridge in a test page before any page script runs. The runner sets
// window.__JORVABEL_MOCK_OPTIONS__ first; the test drives the mock through window.__JORVABEL_BRIDGE__.
// With a "history" fixture in the options, an in-page history back end answers the history
// commands; the test reaches its state through window.__JORVABEL_HISTORY__.
import { installMockBridge, type MockBridgeOptions } from '../../src/lib/bridge/mock';
import { installHistoryBackend, type HistoryFixture } from './history-backend';

type Options = MockBridgeOptions & { history?: HistoryFixture };

const options = (globalThis as { __JORVABEL_MOCK_OPTIONS__?: Options }).__JORVABEL_MOCK_OPTIONS__ ?? {};
const bridge = installMockBridge(options);
if (options.history) {
  (globalThis as { __JORVABEL_HISTORY__?: HistoryFixture }).__JORVABEL_HISTORY__ = installHistoryBackend(
    bridge,
    options.history,
    options.answers ?? {}
  );
}
