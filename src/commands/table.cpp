#include "commands/dispatch.h"
#include "commands/rows.h"

namespace jorvabel::commands {

CommandTable build_command_table() {
  CommandTable table;
  add_history_rows(table);
  add_settings_rows(table);
  add_shell_rows(table);
  add_paste_rows(table);
  add_preview_rows(table);
  add_updater_rows(table);
  add_onboarding_rows(table);
  add_demo_rows(table);
  // Rows of further modules join here, one call each.
  return table;
}

}  // namespace jorvabel::commands
