// store-tool query DB JSON: one history page, as query_history answers it.
#include "history/model/json.h"
#include "storage/database/database.h"
#include "tools/store-tool/command.h"
#include "tools/store-tool/query_args.h"

namespace jorvabel::tools {

error::Result<std::string> run_query(std::span<const std::string_view> args) {
  auto query = query_args::parse_query(args[1]);
  if (!query) return std::unexpected(query.error());
  auto db = open_database(args[0]);
  if (!db) return std::unexpected(db.error());
  auto page = (*db)->query_history(*query);
  if (!page) return std::unexpected(page.error());
  return history::model::to_json(*page);
}

}  // namespace jorvabel::tools
