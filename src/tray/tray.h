// The program's two doors for the user: the status item, whose clicks
// toggle a panel, and the global hotkey, whose presses toggle the panels.
// Both are installed once at start-up and stay for the life of the process.
#pragma once

#include <string_view>

#include "error/app_error.h"
#include "platform/hotkeys.h"
#include "platform/status_item.h"
#include "runtime/app.h"

namespace jorvabel::tray {

inline constexpr std::string_view kTrayId = "main-tray";
inline constexpr std::string_view kTrayTooltip = "Jorvabel";
// Handler kinds, as the hotkey service reports them.
inline constexpr std::string_view kPanelHotkeyKind = "panel_hotkey";
inline constexpr std::string_view kToggleOnPressKind = "toggle_on_press";

// Builds the status item (id "main-tray", tooltip "Jorvabel", the built-in
// template icon, no menu) with handle_tray_event as its handler. Answers the
// decoder's or the desktop's error unchanged; start-up treats it as fatal.
error::Result<void> install(runtime::App& app);

// A left or right click at button-up toggles a panel: "main" when the
// stored tray_click_action is "history", else "quick" (also when the
// settings cannot be read) at the icon's centre, or the click position when
// the icon rectangle is unknown. Every other event is ignored.
void handle_tray_event(runtime::App& app, const platform::StatusItemEvent& event);

// Registers `chord` with the start-up handler: presses toggle the panels
// unless the shortcut recorder is open; releases do nothing. Answers the
// hotkey service's error unchanged.
error::Result<void> register_panel_hotkey(runtime::App& app, std::string_view chord);

// The handler that settings changes and the closing recorder register:
// presses toggle the panels, releases do nothing; it does not look at the
// recording flag (the chord is unregistered while the recorder is open).
platform::HotkeyHandler toggle_on_press(runtime::App& app);

}  // namespace jorvabel::tray
