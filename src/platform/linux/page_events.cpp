/*
 * Turns an event into a line of script on the calling thread and has the main loop evaluate it in
 * the windows' pages.
 */
#include "platform/linux/page_events.h"

#include <glib.h>

#include "platform/linux/gtk_panel_window.h"
#include "support/json.h"

namespace jorvabel::platform::linux_desktop {
namespace {

// Shares ownership of the windows, so they outlive the wait in the queue.
struct Delivery {
  std::shared_ptr<GtkPanelWindows> windows;
  std::string script;
};

// Frees the delivery itself, as no destroy notify is set, and removes its source so that it runs
// once.
gboolean run_delivery(gpointer data) {
  auto* delivery = static_cast<Delivery*>(data);
  for (const auto& window : delivery->windows->all()) window->evaluate(delivery->script);
  for (const auto& window : delivery->windows->built()) window->evaluate(delivery->script);
  delete delivery;
  return G_SOURCE_REMOVE;
}

}  // namespace

error::Result<void> PageEvents::deliver(std::string_view name, std::string_view payload_json) {
  std::string payload = payload_json.empty() ? "null" : std::string(payload_json);
  // The && skips pages that have not defined the function. The payload is pasted in as it is, so
  // it must be valid JSON; an empty one becomes null.
  std::string script = "window.__JORVABEL_DELIVER__ && window.__JORVABEL_DELIVER__(";
  support::json::append_string(script, name);
  script += "," + payload + ");";
  g_idle_add_full(G_PRIORITY_DEFAULT, run_delivery, new Delivery{windows_, std::move(script)}, nullptr);
  return {};
}

}  // namespace jorvabel::platform::linux_desktop
