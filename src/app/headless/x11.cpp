/*
 * Swaps three services of an already built platform for X11 ones and leaves its other members as
 * they were. Thread set-up stays ahead of the three constructions.
 */
#include "headless/x11.h"

#include "platform/linux/toolkit_start.h"
#include "platform/linux/x11_clipboard.h"
#include "platform/linux/x11_workspace.h"
#include "platform/linux/xtest_injector.h"

namespace jorvabel::headless_driver {

void use_x11(platform::Platform& platform) {
  platform::linux_desktop::init_threads();
  platform.workspace = std::make_shared<platform::linux_desktop::X11Workspace>();
  platform.keys = std::make_shared<platform::linux_desktop::XTestInjector>();
  platform.pasteboard = std::make_shared<platform::linux_desktop::X11Pasteboard>();
}

}  // namespace jorvabel::headless_driver
