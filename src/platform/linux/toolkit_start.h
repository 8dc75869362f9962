// Starting the desktop toolkit in a program's entry point, in this order:
// init_threads before anything opens a display, then init_gtk in a program
// that shows windows.
#pragma once

namespace jorvabel::platform::linux_desktop {

// Makes Xlib safe for use from several threads. Call first, before GTK or
// anything else opens a display.
void init_threads();

// Connects GTK to the display named by $DISPLAY (or by a --display option,
// which GTK takes out of the arguments with its other own options). False
// when no display can be opened. Main thread, once.
bool init_gtk(int& argc, char**& argv);

}  // namespace jorvabel::platform::linux_desktop
