#include "commands/dispatch.h"
#include "commands/rows.h"

namespace jorvabel::commands {

void add_settings_rows(CommandTable&) {}

}  // namespace jorvabel::commands
