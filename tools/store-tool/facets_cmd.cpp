// store-tool facets DB JSON [SOURCE_QUERY]: the filter counts and source
// choices, as history_facets answers them.
#include "history/model/json.h"
#include "storage/database/database.h"
#include "tools/store-tool/command.h"
#include "tools/store-tool/query_args.h"

namespace jorvabel::tools {

error::Result<std::string> run_facets(std::span<const std::string_view> args) {
  auto query = query_args::parse_query(args[1]);
  if (!query) return std::unexpected(query.error());
  auto db = open_database(args[0]);
  if (!db) return std::unexpected(db.error());
  auto facets = (*db)->history_facets(*query, args.size() == 3 ? args[2] : std::string_view());
  if (!facets) return std::unexpected(facets.error());
  return history::model::to_json(*facets);
}

}  // namespace jorvabel::tools
