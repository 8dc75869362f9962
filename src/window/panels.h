// When a panel is shown and when it is hidden: the lifecycle of the two
// panels "main" and "quick", their toggles (hotkey, status item), focus and
// blur handling with the 180 ms debounce, the paste target and generation
// taken on a show, and the two "…_panel_shown" events. Log target
// "jorvabel_lib::window".
//
// Every entry first looks up the panel states registered at start-up
// (PanelLifecycleState, QuickSelectionState, PreviewState, AppState). In
// start-up failure mode none is registered: shows and toggles then do
// nothing, and hide_panel answers Platform "panel state is not available".
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

#include "error/app_error.h"
#include "platform/geometry.h"
#include "runtime/app.h"
#include "window/panel_states.h"

namespace jorvabel::window {

inline constexpr std::chrono::milliseconds kBlurDebounce{180};
// How long a show waits for the window manager's focus before it warns.
inline constexpr std::chrono::milliseconds kFocusWait{300};
inline constexpr std::string_view kStatesMissing = "panel state is not available";

// Shows the panel of `label` (placed under the pointer, ordered front as
// the key window). Any thread: off the main thread it runs through the
// main-thread bridge, and a bridge failure logs WARN "show_panel:
// main-thread dispatch failed: {}". Advances the paste generation on every
// show; takes the paste target only when no panel was shown. A panel not key
// at once is given kFocusWait for its focus-in; WARN "show_panel: native
// panel did not acquire keyboard focus" only when it has not come by then. `anchor` (the
// status item's position) is carried, not used for placement. Sends
// "quick_panel_shown" after a show of "quick".
void show(runtime::App& app, std::string_view label, std::optional<platform::Point> anchor = std::nullopt);

// Shows "main" and sends the default main-panel request.
void show_panel(runtime::App& app);

// Posts show_panel to the main thread and returns at once (a second launch);
// a failed post logs ERROR "show_panel: failed to dispatch to the main thread: {}".
void show_panel_on_main_thread(runtime::App& app);

// Shows "main", hides "quick" when shown (reason Shortcut, error ignored),
// then sends the request. Always succeeds.
error::Result<void> open_full_panel(runtime::App& app, std::optional<std::string> selected_id, bool settings,
                                    bool permission_guide);

// The hotkey: expands a shown quick panel into "main" with its selected row;
// else shows a hidden "main"; else hides "main" (Shortcut).
void toggle_panel(runtime::App& app);

// The status item: hides the panel when shown (Shortcut); else shows it
// ("main" with the default request, "quick" with the anchor).
void toggle_from_tray(runtime::App& app, std::string_view label, std::optional<platform::Point> anchor);

// Sends "main_panel_shown" with the request, through the window "main";
// nothing when that window does not exist.
void emit_main_request(runtime::App& app, const MainPanelRequest& request);

// Hides the panel on the main thread (through the bridge from any other
// thread): hides the preview, orders the panel out, marks the slot hidden,
// clears the preview flag and logs "{label} panel hidden ({reason})".
// A failed hide leaves the slot and the flag as they were. Answers the
// hide's error or the bridge's ("failed to receive message").
error::Result<void> hide_panel(runtime::App& app, std::string_view label, HideReason reason);

// The panels' focus handler (main thread). A focus loss of a Focused panel
// starts the debounce: after kBlurDebounce on the blocking pool, a re-check
// on the main thread hides the panel (Blur) unless it was shown, hidden or
// focused meanwhile, the preview holds the focus, or it is not visible.
void handle_focus_event(runtime::App& app, std::string_view label, bool focused);

}  // namespace jorvabel::window
