// The shell's own page commands, "plugin:<plugin>|<command>": one row each,
// declared like the program's commands (commands/row.h). The router runs a
// row only after the calling window's grant check (config/command_grants.h).
// A shell command that a page may call is added here, in
// add_plugin_commands(); a key the grant table names but no row serves is
// answered not_served_text(key).
#pragma once

#include <string>
#include <string_view>

#include "commands/dispatch.h"

namespace jorvabel::bridge {

// Every shell command this program serves.
commands::CommandTable build_plugin_table();

// "<key> is not available": a granted shell command that no row serves.
std::string not_served_text(std::string_view key);

}  // namespace jorvabel::bridge
