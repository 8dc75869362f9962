/*
 * Turns a hide reason into its log name and a main panel request into JSON text.
 */
#include "window/panel_states.h"

#include "support/json.h"

namespace jorvabel::window {

std::string_view name(HideReason reason) {
  switch (reason) {
    case HideReason::Blur: return "Blur";
    case HideReason::Escape: return "Escape";
    case HideReason::Paste: return "Paste";
    case HideReason::Shortcut: return "Shortcut";
  }
  return "Blur";
}

std::string to_json_text(const MainPanelRequest& request) {
  std::string out = "{\"selectedId\":";
  // No selection is written as null, which the page can tell from an empty id. Only the id needs
  // escaping; the rest is fixed text.
  if (request.selected_id) {
    support::json::append_string(out, *request.selected_id);
  } else {
    out += "null";
  }
  out += request.settings ? ",\"settings\":true" : ",\"settings\":false";
  out += request.permission_guide ? ",\"permissionGuide\":true}" : ",\"permissionGuide\":false}";
  return out;
}

}  // namespace jorvabel::window
