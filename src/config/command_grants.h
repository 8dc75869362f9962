// Which window may call which of the shell's own commands
// ("plugin:<plugin>|<command>"). The program's own commands are not covered:
// every window may call every one of them.
#pragma once

#include <string>
#include <string_view>

namespace jorvabel::config {

// True when a page of the program's own origin in the window labelled
// `window` may run the shell command `key`. Every key of the table is granted
// to "main"; the event commands also to "permission-guide" (emit, emit_to,
// listen, unlisten) and "quick" (listen, unlisten). Keys outside the table,
// and any other window label, are refused.
bool is_granted(std::string_view key, std::string_view window);

// The refusal text answered to a page: "Command <key> not allowed by ACL".
std::string acl_refusal_text(std::string_view key);

}  // namespace jorvabel::config
