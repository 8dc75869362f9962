// The headless program runs on the same GLib main loop as the desktop.
#pragma once

#include "platform/glib/main_loop.h"

namespace jorvabel::platform::headless {

using GlibMainLoop = glib::GlibMainLoop;

}  // namespace jorvabel::platform::headless
