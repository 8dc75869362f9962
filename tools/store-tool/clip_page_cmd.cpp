// store-tool clip-page DB ID PAGE_SIZE: the page of the default order on
// which the clip stands.
#include <string>

#include "storage/database/database.h"
#include "tools/store-tool/command.h"
#include "tools/store-tool/query_args.h"

namespace jorvabel::tools {

error::Result<std::string> run_clip_page(std::span<const std::string_view> args) {
  auto page_size = query_args::parse_u32(args[2], "PAGE_SIZE");
  if (!page_size) return std::unexpected(page_size.error());
  auto db = open_database(args[0]);
  if (!db) return std::unexpected(db.error());
  auto page = (*db)->clip_page(args[1], *page_size);
  if (!page) return std::unexpected(page.error());
  return std::to_string(*page);
}

}  // namespace jorvabel::tools
