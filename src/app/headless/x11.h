// --x11: the real X11 implementations that exist replace their fakes, while
// the windows stay headless, so the X11 paths can be checked from outside
// under Xvfb.
#pragma once

#include "platform/platform.h"

namespace jorvabel::headless_driver {

// Must run first on the main thread, before anything talks to X.
void use_x11(platform::Platform& platform);

}  // namespace jorvabel::headless_driver
