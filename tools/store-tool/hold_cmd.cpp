// store-tool hold DB SECONDS: opens the database and keeps it open (its lock
// file locked) for that many seconds, standing in for a running instance.
#include <charconv>
#include <chrono>
#include <cstdint>
#include <string>
#include <thread>

#include <fmt/format.h>

#include "storage/database/database.h"
#include "tools/store-tool/command.h"

namespace jorvabel::tools {
namespace {

error::Result<std::string> run_hold(std::span<const std::string_view> args) {
  if (args.size() != 2) return std::unexpected(error::AppError::validation("usage: hold DB SECONDS"));
  std::uint32_t seconds = 0;
  const char* end = args[1].data() + args[1].size();
  const auto [ptr, ec] = std::from_chars(args[1].data(), end, seconds);
  if (args[1].empty() || ec != std::errc() || ptr != end)
    return std::unexpected(error::AppError::validation(fmt::format("SECONDS must be a whole number: {}", args[1])));
  auto db = storage::database::Database::open(std::string(args[0]));
  if (!db) return std::unexpected(db.error());
  std::this_thread::sleep_for(std::chrono::seconds(seconds));
  return "ok";
}

REGISTER_COMMAND("hold", "hold DB SECONDS", run_hold);

}  // namespace
}  // namespace jorvabel::tools
