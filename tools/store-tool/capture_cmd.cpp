// store-tool capture DB: stores one clip read as JSON from standard input
// (the form is in docs/store-tool.md) and prints the id it has in the store.
#include <set>
#include <string>

#include <fmt/format.h>

#include "history/model/json.h"
#include "storage/database/database.h"
#include "history/model/content_hash.h"
#include "support/crypto.h"
#include "support/json.h"
#include "support/rfc3339.h"
#include "tools/store-tool/command.h"

namespace jorvabel::tools {
namespace {

using support::json::Value;

error::AppError bad(std::string text) { return error::AppError::validation("invalid clip: " + text); }

error::Result<std::string> text_of(const Value& v, std::string_view key) {
  if (const auto* s = v.string()) return *s;
  return std::unexpected(bad(fmt::format("\"{}\" must be a string", key)));
}

error::Result<std::optional<std::string>> optional_text_of(const Value& v, std::string_view key) {
  if (v.is_null()) return std::optional<std::string>{};
  auto s = text_of(v, key);
  if (!s) return std::unexpected(s.error());
  return std::optional<std::string>(std::move(*s));
}

error::Result<std::vector<history::model::Flavor>> flavors_of(const Value& v) {
  const auto* list = v.array();
  if (!list) return std::unexpected(bad("\"flavors\" must be an array"));
  std::vector<history::model::Flavor> out;
  for (const Value& item : *list) {
    const auto* members = item.object();
    if (!members) return std::unexpected(bad("each flavor must be an object"));
    std::optional<std::string> format, data;
    for (const auto& [key, value] : *members) {
      std::optional<std::string>* slot = key == "format" ? &format : key == "data" ? &data : nullptr;
      if (!slot) return std::unexpected(bad(fmt::format("unknown flavor key \"{}\"", key)));
      if (*slot) return std::unexpected(bad(fmt::format("flavor key \"{}\" given twice", key)));
      auto s = text_of(value, key);
      if (!s) return std::unexpected(s.error());
      *slot = std::move(*s);
    }
    if (!format || !data) return std::unexpected(bad("a flavor needs \"format\" and \"data\""));
    auto bytes = support::crypto::base64_decode(*data);
    if (!bytes) return std::unexpected(bad(fmt::format("flavor data is not Base64: {}", bytes.error())));
    out.push_back({std::move(*format), std::move(*bytes)});
  }
  return out;
}

error::Result<history::model::ClipMetadata> metadata_of(const Value& v) {
  const auto* members = v.object();
  if (!members) return std::unexpected(bad("\"metadata\" must be an object"));
  // Written back out for the stored-metadata reader; a repeated key would be
  // lost on the way, so it is refused here as that reader refuses it.
  std::set<std::string> seen;
  for (const auto& member : *members)
    if (!seen.insert(member.first).second)
      return std::unexpected(bad(fmt::format("metadata key \"{}\" given twice", member.first)));
  auto metadata = history::model::read_clip_metadata(support::json::write(support::json::to_nlohmann(v)));
  if (!metadata) return std::unexpected(bad(fmt::format("metadata: {}", metadata.error().text())));
  return *metadata;
}

error::Result<std::optional<history::model::SourceApp>> source_of(const Value& v) {
  if (v.is_null()) return std::optional<history::model::SourceApp>{};
  const auto* members = v.object();
  if (!members) return std::unexpected(bad("\"source_app\" must be an object or null"));
  std::optional<std::string> id, name;
  for (const auto& [key, value] : *members) {
    std::optional<std::string>* slot = key == "id" ? &id : key == "name" ? &name : nullptr;
    if (!slot) return std::unexpected(bad(fmt::format("unknown source_app key \"{}\"", key)));
    if (*slot) return std::unexpected(bad(fmt::format("source_app key \"{}\" given twice", key)));
    auto s = text_of(value, key);
    if (!s) return std::unexpected(s.error());
    *slot = std::move(*s);
  }
  if (!id || !name) return std::unexpected(bad("\"source_app\" needs \"id\" and \"name\""));
  return std::optional<history::model::SourceApp>(history::model::SourceApp{std::move(*id), std::move(*name)});
}

error::Result<history::model::NewClip> parse_clip(std::string_view text) {
  auto doc = support::json::parse(text);
  if (!doc) return std::unexpected(bad(doc.error().text()));
  const auto* members = doc->object();
  if (!members) return std::unexpected(bad("expected a JSON object"));

  history::model::NewClip clip;
  std::set<std::string> seen;
  bool has_hash = false;
  bool has_time = false;
  for (const auto& [key, value] : *members) {
    if (!seen.insert(key).second) return std::unexpected(bad(fmt::format("key \"{}\" given twice", key)));
    if (key == "content_type") {
      auto s = text_of(value, key);
      if (!s) return std::unexpected(s.error());
      auto type = history::model::from_str(*s);
      if (!type) return std::unexpected(bad(type.error().text()));
      clip.content_type = *type;
    } else if (key == "preview") {
      auto s = text_of(value, key);
      if (!s) return std::unexpected(s.error());
      clip.preview = std::move(*s);
    } else if (key == "plain_text") {
      auto s = optional_text_of(value, key);
      if (!s) return std::unexpected(s.error());
      clip.plain_text = std::move(*s);
    } else if (key == "flavors") {
      auto f = flavors_of(value);
      if (!f) return std::unexpected(f.error());
      clip.flavors = std::move(*f);
    } else if (key == "content_hash") {
      auto s = text_of(value, key);
      if (!s) return std::unexpected(s.error());
      clip.content_hash = std::move(*s);
      has_hash = true;
    } else if (key == "metadata") {
      auto m = metadata_of(value);
      if (!m) return std::unexpected(m.error());
      clip.metadata = std::move(*m);
    } else if (key == "source_app") {
      auto s = source_of(value);
      if (!s) return std::unexpected(s.error());
      clip.source_app = std::move(*s);
    } else if (key == "captured_at") {
      auto s = text_of(value, key);
      if (!s) return std::unexpected(s.error());
      auto t = support::rfc3339::parse(*s);
      if (!t) return std::unexpected(bad(fmt::format("\"captured_at\": {}", t.error())));
      clip.captured_at = *t;
      has_time = true;
    } else {
      return std::unexpected(bad(fmt::format("unknown key \"{}\"", key)));
    }
  }
  for (std::string_view required : {"content_type", "preview", "flavors"})
    if (!seen.contains(std::string(required))) return std::unexpected(bad(fmt::format("missing key \"{}\"", required)));
  if (!has_hash) clip.content_hash = history::model::content_hash(clip.flavors);
  if (!has_time) clip.captured_at = support::rfc3339::now();
  return clip;
}

error::Result<std::string> run_capture(std::span<const std::string_view> args) {
  auto clip = parse_clip(read_stdin());
  if (!clip) return std::unexpected(clip.error());
  auto db = open_database(args[0]);
  if (!db) return std::unexpected(db.error());
  return (*db)->capture_clip(*clip);
}

REGISTER_COMMAND("capture", "capture DB < clip.json", 1, 1, run_capture);

}  // namespace
}  // namespace jorvabel::tools
