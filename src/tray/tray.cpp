#include "tray/tray.h"

#include <string>

#include "settings/model.h"
#include "state/app_state.h"
#include "state/hotkey_recording_state.h"
#include "tray/tray_icon.h"
#include "window/panels.h"

namespace jorvabel::tray {
namespace {

using platform::StatusItemEvent;

bool is_handled_click(const StatusItemEvent& event) {
  return event.kind == StatusItemEvent::Kind::Click && event.state == platform::ButtonState::Up &&
         (event.button == platform::PointerButton::Left || event.button == platform::PointerButton::Right);
}

platform::Point anchor_of(const StatusItemEvent& event) {
  if (!event.icon_rect) return event.position;
  const auto& r = *event.icon_rect;
  return {r.x + r.width / 2, r.y + r.height / 2};
}

bool history_action(runtime::App& app) {
  auto state = app.states().get<state::AppState>();
  if (!state) return false;
  auto stored = state->settings_service.get_stored();
  return stored && stored->tray_click_action == settings::model::TrayClickAction::History;
}

}  // namespace

error::Result<void> install(runtime::App& app) {
  platform::StatusItemDefinition definition;
  definition.id = std::string(kTrayId);
  definition.tooltip = std::string(kTrayTooltip);
  definition.icon_pngs = tray_icon_pngs();
  // Two-tone: it reads on light and dark panels as it is; a host that
  // tinted it would lose one of the tones.
  definition.icon_is_template = false;
  definition.menu_on_left_click = false;
  definition.on_event = [&app](const StatusItemEvent& event) { handle_tray_event(app, event); };
  return app.platform().status_item->install(std::move(definition));
}

void handle_tray_event(runtime::App& app, const StatusItemEvent& event) {
  if (!is_handled_click(event)) return;
  platform::Point anchor = anchor_of(event);
  if (history_action(app)) {
    window::toggle_from_tray(app, "main", std::nullopt);
  } else {
    window::toggle_from_tray(app, "quick", anchor);
  }
}

error::Result<void> register_panel_hotkey(runtime::App& app, std::string_view chord) {
  platform::HotkeyHandler handler{std::string(kPanelHotkeyKind), [&app](const platform::HotkeyEvent& event) {
                                    if (event.state != platform::HotkeyState::Pressed) return;
                                    auto recording = app.states().get<state::HotkeyRecordingState>();
                                    if (recording && recording->recording.load()) return;
                                    window::toggle_panel(app);
                                  }};
  return app.platform().hotkeys->register_chord(chord, std::move(handler));
}

platform::HotkeyHandler toggle_on_press(runtime::App& app) {
  return {std::string(kToggleOnPressKind), [&app](const platform::HotkeyEvent& event) {
            if (event.state == platform::HotkeyState::Pressed) window::toggle_panel(app);
          }};
}

}  // namespace jorvabel::tray
