// Which of WebKit's renderers can draw on this X server.
#pragma once

namespace jorvabel::platform::linux_desktop {

// Main thread, after gtk_init_check and before the first web view. Where the
// X server offers no DRI3 (Xvfb, many remote sessions) or the machine has no
// render node, WebKit's DMA-BUF renderer has no buffers to share and pages stay
// blank: WebKit is told to use its shared-memory path instead. A choice the
// user made in the environment is kept.
void choose_web_renderer();

}  // namespace jorvabel::platform::linux_desktop
