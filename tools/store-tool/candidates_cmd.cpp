// store-tool candidates DB CUTOFF KEEP: the clips retention may delete, as
// one JSON array of ids. CUTOFF is an RFC 3339 time and KEEP a count; "-"
// leaves either out.
#include <optional>
#include <string>

#include <fmt/format.h>

#include "storage/database/database.h"
#include "support/json.h"
#include "support/rfc3339.h"
#include "tools/store-tool/command.h"
#include "tools/store-tool/query_args.h"

namespace jorvabel::tools {

error::Result<std::string> run_candidates(std::span<const std::string_view> args) {
  std::optional<support::rfc3339::Timestamp> cutoff;
  if (args[1] != "-") {
    auto parsed = support::rfc3339::parse(args[1]);
    if (!parsed) return std::unexpected(error::AppError::validation(fmt::format("CUTOFF: {}", parsed.error())));
    cutoff = *parsed;
  }
  std::optional<std::uint32_t> keep;
  if (args[2] != "-") {
    auto parsed = query_args::parse_u32(args[2], "KEEP");
    if (!parsed) return std::unexpected(parsed.error());
    keep = *parsed;
  }
  auto db = open_database(args[0]);
  if (!db) return std::unexpected(db.error());
  auto ids = (*db)->cleanup_candidate_ids(cutoff, keep);
  if (!ids) return std::unexpected(ids.error());
  std::string out = "[";
  for (std::size_t i = 0; i < ids->size(); ++i) {
    if (i > 0) out += ',';
    support::json::append_string(out, (*ids)[i]);
  }
  out += ']';
  return out;
}

}  // namespace jorvabel::tools
