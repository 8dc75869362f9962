// store-tool open DB: opens the database (creating or migrating it as the
// program would at start-up) and closes it again.
#include <string>

#include "storage/database/database.h"
#include "tools/store-tool/command.h"

namespace jorvabel::tools {
namespace {

error::Result<std::string> run_open(std::span<const std::string_view> args) {
  if (args.size() != 1) return std::unexpected(error::AppError::validation("usage: open DB"));
  auto db = storage::database::Database::open(std::string(args[0]));
  if (!db) return std::unexpected(db.error());
  return "ok";
}

REGISTER_COMMAND("open", "open DB", run_open);

}  // namespace
}  // namespace jorvabel::tools
