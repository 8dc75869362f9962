// store-tool hold DB SECONDS: opens the database and keeps it open (its lock
// file locked) for that many seconds, standing in for a running instance.
#include <chrono>
#include <string>
#include <thread>

#include "storage/database/database.h"
#include "tools/store-tool/command.h"
#include "tools/store-tool/query_args.h"

namespace jorvabel::tools {

error::Result<std::string> run_hold(std::span<const std::string_view> args) {
  auto seconds = query_args::parse_u32(args[1], "SECONDS");
  if (!seconds) return std::unexpected(seconds.error());
  auto db = open_database(args[0]);
  if (!db) return std::unexpected(db.error());
  std::this_thread::sleep_for(std::chrono::seconds(*seconds));
  return "ok";
}

}  // namespace jorvabel::tools
