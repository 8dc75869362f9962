// Installs the mock bridge in a test page before any page script runs. The runner sets
// window.__JORVABEL_MOCK_OPTIONS__ first; the test drives the mock through window.__JORVABEL_BRIDGE__.
import { installMockBridge, type MockBridgeOptions } from '../../src/lib/bridge/mock';

const options = (globalThis as { __JORVABEL_MOCK_OPTIONS__?: MockBridgeOptions }).__JORVABEL_MOCK_OPTIONS__ ?? {};
installMockBridge(options);
