// What the desktop program does to a panel window named by its label, beyond
// the PanelWindow interface: the move a page's drag strip starts, and for the
// control lines a script run in the page and a screenshot. Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "error/app_error.h"

namespace jorvabel::platform::linux_desktop {

class GtkPanelWindows;

// Starts a move of the window with the pointer, as a press on a drag strip
// does; nothing for an unknown label.
void begin_move(const GtkPanelWindows& windows, std::string_view label);

// Gets the JSON text of a script's result, or Platform with why it failed.
using ScriptDone = std::function<void(error::Result<std::string> json)>;

// Runs `script` as the body of an async function in the window's page.
// `done` is called once on the main thread: at once for an unknown label,
// else when the page has settled the function's promise.
void run_page_script(const GtkPanelWindows& windows, std::string_view label, const std::string& script,
                     ScriptDone done);

// Saves the window's pixels, read from the screen within its frame, as PNG at
// `path`. Platform for an unknown label, a window not shown, or pixels that
// cannot be read or written.
error::Result<void> save_screenshot(const GtkPanelWindows& windows, std::string_view label,
                                    const std::string& path);

}  // namespace jorvabel::platform::linux_desktop
