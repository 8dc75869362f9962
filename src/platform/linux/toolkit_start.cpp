/*
 * Thin wrappers over one Xlib and one GTK call; a failed GTK start is returned.
 */
#include "platform/linux/toolkit_start.h"

#include <X11/Xlib.h>
#include <gtk/gtk.h>

namespace jorvabel::platform::linux_desktop {

void init_threads() { XInitThreads(); }

bool init_gtk(int& argc, char**& argv) { return gtk_init_check(&argc, &argv); }

}  // namespace jorvabel::platform::linux_desktop
