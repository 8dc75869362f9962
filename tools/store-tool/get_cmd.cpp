// store-tool get DB ID: one stored clip as
// {"clip":<ClipDetail JSON>,"flavors":[{"format":...,"data":"<base64>"},...]},
// flavors in ascending format order. The detail comes through the history
// service, so it is the one the front end gets (plain text cut at the limit).
#include <string>

#include "history/model/json.h"
#include "history/service/history_service.h"
#include "storage/database/database.h"
#include "support/crypto.h"
#include "support/json.h"
#include "tools/store-tool/command.h"

namespace jorvabel::tools {

error::Result<std::string> run_get(std::span<const std::string_view> args) {
  auto db = open_database(args[0]);
  if (!db) return std::unexpected(db.error());
  auto detail = history::service::HistoryService(*db).get(args[1]);
  if (!detail) return std::unexpected(detail.error());
  auto flavors = (*db)->get_flavors(args[1]);
  if (!flavors) return std::unexpected(flavors.error());

  std::string out;
  support::json::ObjectWriter object(out);
  history::model::write_json(object.key("clip"), *detail);
  support::json::write_array(object.key("flavors"), *flavors, [](std::string& o, const history::model::Flavor& flavor) {
    support::json::ObjectWriter item(o);
    item.string("format", flavor.format);
    item.string("data", support::crypto::base64_encode(flavor.data));
    item.finish();
  });
  object.finish();
  return out;
}

}  // namespace jorvabel::tools
