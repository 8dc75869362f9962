// store-tool open DB: opens the database (creating or migrating it as the
// program would at start-up) and closes it again.
#include <string>

#include "storage/database/database.h"
#include "tools/store-tool/command.h"

namespace jorvabel::tools {

error::Result<std::string> run_open(std::span<const std::string_view> args) {
  auto db = open_database(args[0]);
  if (!db) return std::unexpected(db.error());
  return "ok";
}

}  // namespace jorvabel::tools
