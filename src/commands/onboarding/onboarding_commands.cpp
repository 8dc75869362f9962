/*
 * Runs the permission guide window and the steps around it: opening and closing it, dragging or
 * revealing the program, reporting whether automatic paste is ready, and storing the language.
 * Opening reaches the windows through the on_main bridge, while the drag runs directly on the main
 * thread and is posted from elsewhere. The program's location is worked out afresh on each call
 * that needs it; without a bundle, as in a build tree, drag and reveal fail.
 */
#include "commands/onboarding/onboarding_commands.h"

#include <chrono>

#include <fmt/format.h>

#include "commands/onboarding/app_location.h"
#include "runtime/events.h"
#include "runtime/identity.h"
#include "support/log.h"
#include "window/macos/on_main.h"

namespace jorvabel::commands::onboarding {
namespace {

// Building a window waits until it exists, longer than the bridge's usual
// bound: a web view takes its time to start.
constexpr std::chrono::milliseconds kBuildWait{10000};

std::string_view variant_name(PermissionKind kind) {
  return kind == PermissionKind::Accessibility ? "Accessibility" : "Files";
}

platform::WindowOptions guide_options(settings::model::Theme theme) {
  platform::WindowOptions options;
  options.label = std::string(kGuideLabel);
  options.url = "permissions";
  options.title = std::string(runtime::identity::kProductName);
  options.inner_size = {430, 360};
  options.resizable = false;
  options.always_on_top = true;
  // System leaves appearance unset, so a fixed look is named only for the other themes.
  if (theme != settings::model::Theme::System) options.appearance = std::string(settings::model::to_text(theme));
  return options;
}

void log_pane_unavailable(std::string_view address) {
  support::log::info(kLogTarget, "System Settings pane not available on Linux: {}", address);
}

void log_paste_permission_requested() {
  support::log::info(kLogTarget, "automatic paste permission requested: app_location={}",
                     classify_app_location(current_app_bundle()));
}

// Flattens the bridge's answer and the window call's own into one.
error::Result<void> flatten(error::Result<error::Result<void>> ran) {
  if (!ran) return std::unexpected(ran.error());
  return *ran;
}

}  // namespace

// Matching is exact and in lower case: accessibility is accepted, while Accessibility, the form
// used in the log, is an unknown variant. A value that is not a string is an invalid type instead.
std::expected<PermissionKind, support::json::Error> read_permission_kind(const support::json::Value& value) {
  const std::string* text = value.string();
  if (text == nullptr) return std::unexpected(support::json::invalid_type(value, "enum PermissionKind"));
  if (*text == "accessibility") return PermissionKind::Accessibility;
  if (*text == "files") return PermissionKind::Files;
  return std::unexpected(support::json::error_at(
      value, fmt::format("unknown variant `{}`, expected `accessibility` or `files`", *text)));
}

error::Result<void> open_permission_guide(runtime::App& app, state::AppState& state, PermissionKind kind) {
  auto bundle = current_app_bundle();
  auto windows = app.platform().app_windows;
  bool exists = false;
  // An existing guide is shown again instead of built twice under the same label. kind has no part
  // in this; it only picks the log lines below.
  if (auto found = window::macos::on_main(app, [windows] { return windows->exists(kGuideLabel); }); !found) {
    return std::unexpected(found.error());
  } else {
    exists = *found;
  }
  if (exists) {
    auto shown = flatten(window::macos::on_main(app, [windows] { return windows->show(kGuideLabel); }));
    if (!shown) return std::unexpected(error::AppError::platform(shown.error().text()));
  } else {
    auto settings = state.settings_service.get_stored();
    if (!settings) return std::unexpected(settings.error());
    // The lambda holds its own copies of options and windows, so it does not depend on this frame
    // if it runs after the wait has run out.
    auto built = flatten(window::macos::on_main(
        app, [windows, options = guide_options(settings->theme)] { return windows->build(options); }, kBuildWait));
    if (!built) return std::unexpected(error::AppError::platform(built.error().text()));
  }
  support::log::info(kLogTarget, "permission guide opened: kind={} app_location={} draggable={}", variant_name(kind),
                     classify_app_location(bundle), bundle ? "true" : "false");
  // The guide is what the user needs here: Linux has no settings pane to
  // open beside it, and failing now would hide the rows' restart offer.
  if (kind == PermissionKind::Accessibility) {
    log_paste_permission_requested();
    log_pane_unavailable(kAccessibilityPane);
  } else {
    log_pane_unavailable(kFilesPane);
  }
  return {};
}

// The order is close the guide, show main, ask for the restart, focus main, and the first failure
// ends it: if the event cannot be sent, main has already been shown but is not focused.
error::Result<void> close_permission_guide(runtime::App& app, bool restart) {
  auto& platform = app.platform();
  if (platform.app_windows->exists(kGuideLabel)) {
    if (auto closed = platform.app_windows->post_close(kGuideLabel); !closed)
      return std::unexpected(error::AppError::platform(closed.error().text()));
  }
  auto main = platform.windows->window("main");
  // Without a main window this is a success, and no restart event is sent even if restart is true.
  if (!main) return {};
  if (auto shown = main->show(); !shown) return std::unexpected(error::AppError::platform(shown.error().text()));
  if (restart) {
    if (auto sent = app.emit(runtime::events::kPermissionRestartRequested, "null"); !sent)
      return std::unexpected(error::AppError::platform(sent.error().text()));
  }
  if (auto focused = main->focus(); !focused) return std::unexpected(error::AppError::platform(focused.error().text()));
  return {};
}

error::Result<void> start_current_app_drag(runtime::App& app) {
  auto bundle = current_app_bundle();
  if (!bundle) return std::unexpected(error::AppError::platform(std::string(kNoBundle)));
  auto windows = app.platform().app_windows;
  if (!windows->exists(kGuideLabel)) return std::unexpected(error::AppError::platform(std::string(kNoGuide)));
  // A square of 64 centred on the pointer; the drag's own outcome is not
  // reported.
  auto drag = [windows, path = *bundle]() -> error::Result<void> {
    auto pointer = windows->pointer_in(kGuideLabel);
    // No pointer position in the guide means no drag, and that is still a success.
    if (!pointer) return {};
    // Half the side is taken off each coordinate: a pointer at (100, 80) gives x from 68 to 132
    // and y from 48 to 112.
    return windows->drag_file(kGuideLabel, path, platform::Rect{pointer->x - 32, pointer->y - 32, 64, 64});
  };
  // On the main thread an error from drag_file comes back to the caller; from another thread only
  // a refused post does. The posted lambda may run after this function has returned, so it needs
  // its own copies of path and windows.
  auto started = app.is_main_thread() ? drag() : app.post([drag] { (void)drag(); });
  if (!started) return std::unexpected(error::AppError::platform(started.error().text()));
  return {};
}

error::Result<void> reveal_current_app(runtime::App& app) {
  auto bundle = current_app_bundle();
  if (!bundle) return std::unexpected(error::AppError::platform(std::string(kNoBundle)));
  support::log::info(kLogTarget, "revealing current app bundle: app_location={}", classify_app_location(bundle));
  auto shown = app.platform().file_manager->reveal(*bundle);
  if (!shown) return std::unexpected(error::AppError::platform(shown.error().text()));
  // reveal can fail outright or answer false; both become errors, with kRevealRefused for the
  // second.
  if (!*shown) return std::unexpected(error::AppError::platform(std::string(kRevealRefused)));
  return {};
}

std::string auto_paste_permission_status(runtime::App& app) {
  auto bundle = current_app_bundle();
  auto location = classify_app_location(bundle);
  bool ready = app.platform().keys->permission() == platform::KeyPermission::Ready;
  support::log::info(kLogTarget, "automatic paste permission checked: status={} version={} bundle_id={} app_location={}",
                     ready ? "Ready" : "PermissionRequired", runtime::identity::version(), runtime::identity::kIdentifier,
                     location);
  std::string out;
  support::json::ObjectWriter w(out);
  w.string("status", ready ? "ready" : "permission_required");
  w.string("app_location", location);
  // A development build has no bundle, so app_path is given no value while app_location says
  // development.
  w.optional_string("app_path", bundle ? std::optional<std::string>(path_text(*bundle)) : std::nullopt);
  w.finish();
  return out;
}

error::Result<void> open_auto_paste_settings(runtime::App& app) {
  log_paste_permission_requested();
  auto opened = app.platform().opener->open_url(kAccessibilityPane);
  if (!opened) return std::unexpected(error::AppError::platform(opened.error().text()));
  return {};
}

error::Result<settings::model::LanguagePreference> set_language_preference(
    state::AppState& state, settings::model::LanguagePreference language) {
  if (auto stored = state.settings_service.set_language(language); !stored) return std::unexpected(stored.error());
  // Reading back makes an unreadable store an error here, even though set_language has already
  // succeeded. The value returned is the argument, not what was read.
  if (auto read = state.settings_service.get_stored(); !read) return std::unexpected(read.error());
  return language;
}

}  // namespace jorvabel::commands::onboarding
