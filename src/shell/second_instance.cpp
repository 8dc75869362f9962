#include "shell/second_instance.h"

#include "shell/autostart.h"
#include "startup/startup_failure.h"
#include "window/panels.h"

namespace jorvabel::shell {

void on_second_instance(runtime::App& app, const std::vector<std::string>& args) {
  if (is_autostart_launch(args)) return;
  if (app.states().has<startup::StartupFailure>()) {
    auto main = app.platform().windows ? app.platform().windows->window("main") : nullptr;
    if (!main) return;
    // Two messages to the main loop; a failed post is ignored.
    (void)app.post([main] { main->show_and_focus(); });
    (void)app.post([main] { (void)main->focus_webview(); });
    return;
  }
  window::show_panel_on_main_thread(app);
}

}  // namespace jorvabel::shell
