/*
 * Decides when panels show and hide, and keeps the lifecycle slots in step with the windows. Shows
 * go through show_on_main and hides through hide_panel; from another thread both cross the
 * main-thread bridge and wait. The focus wait after a show and the debounce after a focus loss
 * sleep on a pool thread and post their check back to the main loop. The panel may have changed by
 * then, so each check first compares the slot with the epoch or token remembered when its wait
 * began. Without the registered states a show does nothing and a hide answers an error.
 */
#include "window/panels.h"

#include <algorithm>
#include <memory>
#include <utility>

#include "platform/common/system_clock.h"
#include "runtime/events.h"
#include "state/app_state.h"
#include "support/log.h"
#include "window/lifecycle/panel_lifecycle_state.h"
#include "window/macos/layout.h"
#include "window/macos/on_main.h"
#include "window/macos/panel.h"
#include "window/macos/quicklook.h"

namespace jorvabel::window {
namespace {

constexpr std::string_view kTarget = "jorvabel_lib::window";

using lifecycle::PanelLifecycleState;
using lifecycle::PanelPhase;

// The shared states the panel code works on; all registered together at
// start-up, none in start-up failure mode.
struct Registered {
  std::shared_ptr<PanelLifecycleState> lifecycle;
  std::shared_ptr<QuickSelectionState> quick_selection;
  std::shared_ptr<PreviewState> preview;
  std::shared_ptr<state::AppState> app_state;
};

// All or nothing: one missing state gives none, so callers that get a value may use the four
// pointers without testing them.
std::optional<Registered> registered(runtime::App& app) {
  Registered r{app.states().get<PanelLifecycleState>(), app.states().get<QuickSelectionState>(),
               app.states().get<PreviewState>(), app.states().get<state::AppState>()};
  if (!r.lifecycle || !r.quick_selection || !r.preview || !r.app_state) return std::nullopt;
  return r;
}

bool main_hidden(const Registered& r) { return r.lifecycle->get("main").phase == PanelPhase::Hidden; }

// The shell's own placement when the panel layer cannot place "main": the
// window sized from its monitor's full size, then centred.
void fall_back_to_shell_placement(platform::PanelWindow& window) {
  auto monitor = window.current_monitor();
  if (monitor && *monitor) {
    // Physical size ÷ scale factor is the frame in logical units.
    const platform::Rect& frame = (*monitor)->frame;
    // Same arithmetic as main_panel_content, but on the monitor's full frame: 1440 × 900 gives 840
    // × 640.
    platform::Size target{std::min(std::max(frame.width - macos::kMainTerm, 0.0), macos::kMainMaxWidth) + macos::kMainTerm,
                          std::min(std::max(frame.height - macos::kMainTerm, 0.0), macos::kMainMaxHeight) +
                              macos::kMainTerm};
    auto inner = window.inner_size();
    double scale = window.scale_factor().value_or(1.0);
    // The inner size is divided by the scale before comparing: 1680 at scale 2 is already 840 and
    // needs no resize. An unreadable size always leads to a resize, and an unreadable scale counts
    // as 1.
    if (!inner || inner->width / scale != target.width || inner->height / scale != target.height) {
      (void)window.set_inner_size(target);
    }
  }
  (void)window.center();
}

// A failed layout does not stop the show: the quick panel keeps its last frame, and the main panel
// gets the shell's placement.
void place(runtime::App& app, platform::PanelWindow& window, std::string_view label) {
  if (label == "quick") {
    if (!macos::layout_quick_panel(app, label)) {
      support::log::warn(kTarget, "show_panel: keeping the previous quick panel frame");
    }
    return;
  }
  if (!macos::layout_main_panel(app, label)) {
    support::log::warn(kTarget, "show_panel: falling back to the current main panel layout");
    fall_back_to_shell_placement(window);
  }
}

// Declared ahead because this function and check_focus_arrived call each other.
void await_focus(runtime::App& app, std::string_view label, std::uint64_t show_epoch, bool waited_for_page = false);

// The second half of a show whose panel was not key at once: the window
// manager grants the focus some time after the map. Warns only when the
// focus has not arrived by the end of the wait and the panel is still the
// one that show made.
void check_focus_arrived(runtime::App& app, const std::string& label, std::uint64_t show_epoch, bool waited_for_page) {
  auto r = registered(app);
  if (!r) return;
  auto slot = r->lifecycle->get(label);
  // A later show or hide has moved the epoch, and a focus event has moved the phase; in either
  // case this wait has nothing left to report.
  if (slot.show_epoch != show_epoch || slot.phase != PanelPhase::Showing) return;
  auto window = app.platform().windows->window(label);
  if (window && window->is_key()) {
    r->lifecycle->mark_focused(label);
    return;
  }
  // The window is not mapped before its page can paint: the wait starts
  // again until it is, and once more in full after that.
  if (window && window->awaits_page()) {
    await_focus(app, label, show_epoch, true);
    return;
  }
  // The flag goes back to its default of false here, so the next pass ends in the warning, unless
  // the window awaits its page again.
  if (waited_for_page) {
    await_focus(app, label, show_epoch);
    return;
  }
  support::log::warn(kTarget, "show_panel: native panel did not acquire keyboard focus");
}

void await_focus(runtime::App& app, std::string_view label, std::uint64_t show_epoch, bool waited_for_page) {
  std::shared_ptr<platform::Clock> clock = app.platform().clock;
  if (!clock) clock = std::make_shared<platform::common::SystemClock>();
  auto deadline = clock->now() + kFocusWait;
  (void)app.runtime().spawn_blocking([&app, clock, deadline, owned = std::string(label), show_epoch, waited_for_page] {
    // The sleep takes place on the pool thread so that the main loop stays free to deliver the
    // very focus event being waited for.
    clock->sleep_until(deadline);
    (void)app.post([&app, owned, show_epoch, waited_for_page] {
      check_focus_arrived(app, owned, show_epoch, waited_for_page);
    });
  });
}

void show_on_main(runtime::App& app, std::string_view label) {
  auto r = registered(app);
  if (!r) return;
  r->app_state->paste_controller.advance_generation();
  // The target is captured only when no panel is shown, so going from the quick panel to the main
  // one keeps the earlier target. This must come before begin_show, which ends the hidden phase.
  if (main_hidden(*r) && !r->lifecycle->is_shown("quick")) {
    r->app_state->paste_controller.capture_target(*app.platform().workspace);
  }
  auto window = app.platform().windows->window(label);
  if (!window) {
    support::log::warn(kTarget, "show_panel: {} window is unavailable", label);
    return;
  }
  // Comes after the window test, so a missing window leaves the slot unchanged. A focus that
  // cannot be read counts as not focused.
  r->lifecycle->begin_show(label, window->is_focused().value_or(false));
  place(app, *window, label);
  if (macos::show_as_panel(app, label)) {
    if (auto focused = window->focus_webview(); !focused) {
      support::log::warn(kTarget, "show_panel: webview responder request failed: {}", focused.error());
    }
    // The panel is key, so it counts as focused even when the page refused the responder request.
    r->lifecycle->mark_focused(label);
  } else {
    // Reads the epoch that begin_show has just set; the delayed check uses it to recognise this
    // show.
    await_focus(app, label, r->lifecycle->get(label).show_epoch);
  }
  if (label == "quick") (void)app.emit(runtime::events::kQuickPanelShown, "null");
}

// The debounce's second half, on the main thread.
void recheck_blur(runtime::App& app, const std::string& label, lifecycle::BlurToken token) {
  auto r = registered(app);
  // Refuses when the panel was focused, shown or hidden during the debounce, since each of these
  // moves the revision.
  if (!r || !r->lifecycle->can_hide(label, token)) return;
  // Focus that went to the preview does not dismiss the panel. The slot stays Blurring until the
  // next focus gain, show or hide.
  if (macos::quicklook_has_focus(app)) return;
  auto window = app.platform().windows->window(label);
  if (!window) return;
  if (window->is_focused().value_or(false)) {
    // The window has the focus after all; without this the slot would stay Blurring and begin_blur
    // would ignore the next focus loss.
    r->lifecycle->mark_focused(label);
    return;
  }
  if (!window->is_visible().value_or(false)) return;
  support::log::info(kTarget, "panel remained unfocused after debounce");
  if (auto hidden = hide_panel(app, label, HideReason::Blur); !hidden) {
    support::log::warn(kTarget, "failed to hide unfocused panel: {}", hidden.error());
  }
}

}  // namespace

void show(runtime::App& app, std::string_view label, std::optional<platform::Point> anchor) {
  (void)anchor;  // carried for the status item; placement follows the pointer
  if (app.is_main_thread()) {
    show_on_main(app, label);
    return;
  }
  // The label is copied because a job that has already started runs on after the wait ends, when
  // the caller's text may be gone.
  auto shown = macos::on_main(app, [&app, owned = std::string(label)] { show_on_main(app, owned); });
  if (!shown) support::log::warn(kTarget, "show_panel: main-thread dispatch failed: {}", shown.error());
}

void show_panel(runtime::App& app) {
  if (!registered(app)) return;
  show(app, "main");
  emit_main_request(app, MainPanelRequest{});
}

// Posts the whole show without waiting for it, unlike show, which blocks another thread until the
// job ends or the wait runs out.
void show_panel_on_main_thread(runtime::App& app) {
  if (auto posted = app.post([&app] { show_panel(app); }); !posted) {
    support::log::error(kTarget, "show_panel: failed to dispatch to the main thread: {}", posted.error());
  }
}

error::Result<void> open_full_panel(runtime::App& app, std::optional<std::string> selected_id, bool settings,
                                    bool permission_guide) {
  auto r = registered(app);
  // Missing states count as success here, with nothing shown.
  if (!r) return {};
  show(app, "main");
  // The main panel is shown before the quick one is hidden. In the other order show_on_main would
  // find no panel shown and capture the paste target anew. A failed hide is ignored, and the
  // request still goes out.
  if (r->lifecycle->is_shown("quick")) (void)hide_panel(app, "quick", HideReason::Shortcut);
  emit_main_request(app, MainPanelRequest{std::move(selected_id), settings, permission_guide});
  return {};
}

// Three cases: a shown quick panel is exchanged for the main one with its selected row, a hidden
// main panel is shown with an empty request, and a shown main panel is hidden.
void toggle_panel(runtime::App& app) {
  auto r = registered(app);
  if (!r) return;
  if (r->lifecycle->is_shown("quick")) {
    (void)open_full_panel(app, r->quick_selection->get(), false, false);
  } else if (main_hidden(*r)) {
    show(app, "main");
    emit_main_request(app, MainPanelRequest{});
  } else if (auto hidden = hide_panel(app, "main", HideReason::Shortcut); !hidden) {
    support::log::warn(kTarget, "failed to hide panel from shortcut: {}", hidden.error());
  }
}

void toggle_from_tray(runtime::App& app, std::string_view label, std::optional<platform::Point> anchor) {
  auto r = registered(app);
  if (!r) return;
  // Showing and Blurring count as shown, so a click during the debounce hides the panel at once
  // instead of showing it again.
  if (r->lifecycle->is_shown(label)) {
    if (auto hidden = hide_panel(app, label, HideReason::Shortcut); !hidden) {
      support::log::warn(kTarget, "failed to hide panel from tray: {}", hidden.error());
    }
  } else if (label == "main") {
    show(app, "main");
    emit_main_request(app, MainPanelRequest{});
  } else {
    show(app, label, anchor);
  }
}

void emit_main_request(runtime::App& app, const MainPanelRequest& request) {
  // Without a main window there is no page to ask, so the request is dropped, not kept for later.
  if (!app.platform().windows->window("main")) return;
  (void)app.emit(runtime::events::kMainPanelShown, to_json_text(request));
}

// The job answers a result of its own, so on_main returns one inside another: the outer error
// means the bridge failed, the inner one that the hide did.
error::Result<void> hide_panel(runtime::App& app, std::string_view label, HideReason reason) {
  auto job = [&app, owned = std::string(label), reason]() -> error::Result<void> {
    auto r = registered(app);
    if (!r) return std::unexpected(error::AppError::platform(std::string(kStatesMissing)));
    macos::hide_preview(app);
    // A failed native hide returns before the slot and the preview flag change, so the panel still
    // counts as shown and a later hide can be tried. The preview's hide has been requested by
    // then.
    if (auto hidden = macos::hide_native_panel(app, owned); !hidden) return hidden;
    r->lifecycle->mark_hidden(owned);
    r->preview->open.store(false);
    support::log::info(kTarget, "{} panel hidden ({})", owned, name(reason));
    return {};
  };
  auto done = macos::on_main(app, std::move(job));
  if (!done) return std::unexpected(std::move(done.error()));
  return *done;
}

void handle_focus_event(runtime::App& app, std::string_view label, bool focused) {
  auto r = registered(app);
  if (!r) return;
  if (focused) {
    r->preview->open.exchange(false);
    // Moves the revision, which makes the token of a debounce still running worthless.
    r->lifecycle->mark_focused(label);
    support::log::debug(kTarget, "panel focus acquired");
    return;
  }
  // None unless the slot is Focused, so a focus loss while the panel is still Showing starts no
  // debounce.
  auto token = r->lifecycle->begin_blur(label);
  if (!token) {
    support::log::debug(kTarget, "ignoring blur before panel acquired focus");
    return;
  }
  // The deadline is taken now, on the main thread, so the debounce counts
  // from the focus loss however late the pool thread starts.
  std::shared_ptr<platform::Clock> clock = app.platform().clock;
  if (!clock) clock = std::make_shared<platform::common::SystemClock>();
  auto deadline = clock->now() + kBlurDebounce;
  (void)app.runtime().spawn_blocking([&app, clock, deadline, owned = std::string(label), token = *token] {
    clock->sleep_until(deadline);
    (void)app.post([&app, owned, token] { recheck_blur(app, owned, token); });
  });
}

}  // namespace jorvabel::window
