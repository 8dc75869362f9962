// The panel layer under the panel logic: showing a panel as the key window,
// hiding it, checking that both are hidden, and the two watchers that
// dismiss the panels when the user turns to another program. Main thread
// unless said otherwise; log target "jorvabel_lib::window::macos".
#pragma once

#include <string_view>

#include "error/app_error.h"
#include "runtime/app.h"

namespace jorvabel::window::macos {

// The panel on every workspace and over full-screen windows.
inline constexpr std::uint64_t kShownCollectionBehavior = 257;
inline constexpr std::uint64_t kNonactivatingPanelMask = 128;
inline constexpr std::string_view kBridgeFailure = "failed to receive message";

// Installs the dismissal watchers (once per process), orders the panel
// front as the key window and logs "show_panel: label=…, key=…,
// app_active=…". Answers whether it is key now; false without a panel.
bool show_as_panel(runtime::App& app, std::string_view label);

// Orders the panel out and logs "panel handoff: …". Platform "failed to
// receive message" when there is no panel or it is still key or visible.
error::Result<void> hide_native_panel(runtime::App& app, std::string_view label);

// True only when both panels exist and neither is key or visible.
bool panels_are_hidden(runtime::App& app);

// Once per process (later calls return at once): a click into another
// program and the program losing the active state both call
// dismiss_panels. A click watcher the desktop refuses logs WARN
// "external-click monitor unavailable"; dismissal then rests on the
// resign-active watcher alone.
void install_deactivation_observer(runtime::App& app);

// Hides every shown panel with reason Blur; a failed hide logs WARN
// "failed to dismiss {} after external interaction: {}" and the other
// panel is still handled.
void dismiss_panels(runtime::App& app);

}  // namespace jorvabel::window::macos
