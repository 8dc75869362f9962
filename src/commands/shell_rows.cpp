#include "commands/dispatch.h"
#include "commands/rows.h"

namespace jorvabel::commands {

void add_shell_rows(CommandTable& table) {
  // A constant: this build's preview capability.
  table.add(sync_row("get_preview_capability", [](shell::App&) {
    return Reply::value(R"({"provider":"macos_quicklook","reason":null,"version":null})");
  }));

  // Ends the main loop with status 0; the answer may not reach the page.
  table.add(sync_row("quit_app", [](shell::App& app) {
    app.exit(0);
    return Reply::null();
  }));
}

}  // namespace jorvabel::commands
