// store-tool capture DB: stores one clip read as JSON from standard input
// (the form is in docs/store-tool.md) and prints the id it has in the store.
#include <array>
#include <string>

#include <fmt/format.h>

#include "history/model/content_hash.h"
#include "history/model/json.h"
#include "storage/database/database.h"
#include "support/crypto.h"
#include "support/json.h"
#include "support/rfc3339.h"
#include "tools/store-tool/command.h"

namespace jorvabel::tools {
namespace {

using support::json::Error;
using support::json::Value;
using Read = std::expected<void, Error>;

// Every object of the clip form is closed: a key it does not name is refused.
Read refuse_unknown(const std::string& key, const Value& value) {
  return std::unexpected(support::json::error_at(value, fmt::format("unknown key \"{}\"", key)));
}

// Stores the string `v` in `slot`.
Read assign_text(std::string& slot, const Value& v) {
  auto s = support::json::read_string(v);
  if (!s) return std::unexpected(s.error());
  // `slot` is written only once the read has succeeded, so a value of the wrong type leaves it as
  // it was.
  slot = std::move(*s);
  return {};
}

// Reads an object of string members named `keys`, all of them required.
template <std::size_t N>
std::expected<std::array<std::string, N>, Error> read_strings(const Value& v, const std::array<std::string_view, N>& keys,
                                                              std::string_view what) {
  const auto* members = v.object();
  if (!members) return std::unexpected(support::json::invalid_type(v, what));
  std::array<std::string, N> values;
  // The callback gets a key's index in `keys`, so values[i] belongs to keys[i] whatever order the
  // object lists its members in. `seen` records by the same index which keys were there.
  auto seen = support::json::read_members(
      *members, keys, [&](std::size_t field, const Value& value) { return assign_text(values[field], value); },
      refuse_unknown);
  if (!seen) return std::unexpected(seen.error());
  // Presence is judged by `seen`, not by the text, so an empty string counts as given. The error
  // is placed at the whole object, as a missing key has no value to point to.
  for (std::size_t i = 0; i < N; ++i) {
    if (!(*seen)[i]) return std::unexpected(support::json::error_at(v, fmt::format("missing key \"{}\"", keys[i])));
  }
  return values;
}

// The order matters: read_flavors takes index 0 as the format and index 1 as the data. Swapping
// the names would still compile, but would mix up the two strings.
constexpr std::array<std::string_view, 2> kFlavorKeys = {"format", "data"};
constexpr std::array<std::string_view, 2> kSourceKeys = {"id", "name"};

// Appends to `out` as it goes, so an error at the third item leaves two flavors behind; parse_clip
// then drops the whole clip. An empty array is accepted here and adds nothing.
Read read_flavors(std::vector<history::model::Flavor>& out, const Value& v) {
  const auto* list = v.array();
  if (!list) return std::unexpected(support::json::invalid_type(v, "an array of flavors"));
  for (const Value& item : *list) {
    auto fields = read_strings(item, kFlavorKeys, "a flavor object");
    if (!fields) return std::unexpected(fields.error());
    auto bytes = support::crypto::base64_decode((*fields)[1]);
    // The error is placed at the whole flavor object because read_strings hands back plain
    // strings, without the JSON values they came from.
    if (!bytes) return std::unexpected(support::json::error_at(item, fmt::format("data is not Base64: {}", bytes.error())));
    out.push_back({std::move((*fields)[0]), std::move(*bytes)});
  }
  return {};
}

Read read_source(std::optional<history::model::SourceApp>& out, const Value& v) {
  if (v.is_null()) {
    out.reset();
    return {};
  }
  auto fields = read_strings(v, kSourceKeys, "a source_app object or null");
  if (!fields) return std::unexpected(fields.error());
  out = history::model::SourceApp{std::move((*fields)[0]), std::move((*fields)[1])};
  return {};
}

// Each enumerator is the index of its name in kClipKeys and of its flag in `seen`, so both lists
// must change together: kFlavors is 3, and so is the position of "flavors". kFieldCount must stay
// last, as it sizes the array.
enum Field { kContentType, kPreview, kPlainText, kFlavors, kContentHash, kMetadata, kSourceApp, kCapturedAt, kFieldCount };
constexpr std::array<std::string_view, kFieldCount> kClipKeys = {
    "content_type", "preview", "plain_text", "flavors", "content_hash", "metadata", "source_app", "captured_at"};
// Of the keys not listed here, parse_clip works out content_hash and captured_at when they are
// absent; plain_text, metadata and source_app then stay as NewClip starts them.
constexpr std::array<Field, 3> kRequired = {kContentType, kPreview, kFlavors};

// Reads the value of one key into its member of `clip`. An error may leave that member partly
// filled, which is harmless because parse_clip returns no clip after an error.
Read read_clip_field(history::model::NewClip& clip, Field field, const Value& v) {
  switch (field) {
    case kContentType: {
      auto s = support::json::read_string(v);
      if (!s) return std::unexpected(s.error());
      auto type = history::model::from_str(*s);
      if (!type) return std::unexpected(support::json::error_at(v, type.error().text()));
      clip.content_type = *type;
      return {};
    }
    case kPreview: return assign_text(clip.preview, v);
    case kPlainText: {
      if (v.is_null()) {
        clip.plain_text.reset();
        return {};
      }
      // emplace() first puts an empty string in the optional, to give assign_text a slot to fill.
      // So "" is stored as a text that is present but empty, while null means no text.
      return assign_text(clip.plain_text.emplace(), v);
    }
    case kFlavors: return read_flavors(clip.flavors, v);
    case kContentHash: return assign_text(clip.content_hash, v);
    case kMetadata: {
      auto metadata = history::model::read_clip_metadata(v);
      if (!metadata) return std::unexpected(metadata.error());
      clip.metadata = std::move(*metadata);
      return {};
    }
    case kSourceApp: return read_source(clip.source_app, v);
    case kCapturedAt: {
      auto s = support::json::read_string(v);
      if (!s) return std::unexpected(s.error());
      auto t = support::rfc3339::parse(*s);
      if (!t) return std::unexpected(support::json::error_at(v, fmt::format("\"captured_at\": {}", t.error())));
      clip.captured_at = *t;
      return {};
    }
    case kFieldCount: break;
  }
  return {};
}

// Every failure goes through `bad`, so whatever is wrong with the JSON or its fields comes out as
// a Validation error that starts with "invalid clip: ".
error::Result<history::model::NewClip> parse_clip(std::string_view text) {
  auto bad = [](const Error& e) { return error::AppError::validation("invalid clip: " + e.text()); };
  auto doc = support::json::parse(text);
  if (!doc) return std::unexpected(bad(doc.error()));
  const auto* members = doc->object();
  if (!members) return std::unexpected(bad(support::json::invalid_type(*doc, "a clip object")));

  history::model::NewClip clip;
  auto seen = support::json::read_members(
      *members, kClipKeys,
      [&](std::size_t field, const Value& value) { return read_clip_field(clip, static_cast<Field>(field), value); },
      refuse_unknown);
  if (!seen) return std::unexpected(bad(seen.error()));
  for (Field required : kRequired) {
    if (!(*seen)[required]) {
      return std::unexpected(bad(support::json::error_at(*doc, fmt::format("missing key \"{}\"", kClipKeys[required]))));
    }
  }
  // The hash can only be computed here, after all members are read, because "flavors" may come
  // after any other key. A hash given in the JSON, even an empty one, is kept as it stands.
  if (!(*seen)[kContentHash]) clip.content_hash = history::model::content_hash(clip.flavors);
  if (!(*seen)[kCapturedAt]) clip.captured_at = support::rfc3339::now();
  return clip;
}

}  // namespace

// The clip is parsed before the store is opened, so bad input ends the command without creating or
// migrating a database.
error::Result<std::string> run_capture(std::span<const std::string_view> args) {
  auto clip = parse_clip(read_stdin());
  if (!clip) return std::unexpected(clip.error());
  auto db = open_database(args[0]);
  if (!db) return std::unexpected(db.error());
  return (*db)->capture_clip(*clip);
}

}  // namespace jorvabel::tools
