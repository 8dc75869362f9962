// store-tool get DB ID: one stored clip as
// {"clip":<ClipDetail JSON>,"flavors":[{"format":...,"data":"<base64>"},...]},
// flavors in ascending format order.
#include <string>

#include "history/model/json.h"
#include "storage/database/database.h"
#include "support/crypto.h"
#include "support/json.h"
#include "tools/store-tool/command.h"

namespace jorvabel::tools {
namespace {

error::Result<std::string> run_get(std::span<const std::string_view> args) {
  auto db = open_database(args[0]);
  if (!db) return std::unexpected(db.error());
  auto detail = (*db)->get_clip(args[1]);
  if (!detail) return std::unexpected(detail.error());
  auto flavors = (*db)->get_flavors(args[1]);
  if (!flavors) return std::unexpected(flavors.error());

  std::string out = "{\"clip\":";
  history::model::write_json(out, *detail);
  out += ",\"flavors\":[";
  for (std::size_t i = 0; i < flavors->size(); ++i) {
    const auto& flavor = (*flavors)[i];
    if (i > 0) out += ',';
    out += "{\"format\":";
    support::json::append_string(out, flavor.format);
    out += ",\"data\":";
    support::json::append_string(out, support::crypto::base64_encode(flavor.data));
    out += '}';
  }
  out += "]}";
  return out;
}

REGISTER_COMMAND("get", "get DB ID", 2, 2, run_get);

}  // namespace
}  // namespace jorvabel::tools
