// Readers of the stored metadata text and of the history query argument.
// Both refuse a repeated known key: support::json keeps every member in
// document order precisely so that a second "page" is not silently lost.
#include <array>
#include <cstdint>

#include <fmt/core.h>

#include "history/model/json.h"
#include "support/rfc3339.h"

namespace jorvabel::history::model {
namespace {

// Value, Error and the pieces every record reader shares.
using namespace support::json;

// Both names go only into error texts, as what the reader expected to find.
constexpr std::string_view kMetadataName = "struct ClipMetadata";
constexpr std::string_view kQueryName = "struct HistoryQuery";

// ---- ClipMetadata ----

enum MetadataField { kCharCount, kWidth, kHeight, kFiles, kFileSizes, kMetadataFieldCount };
// The position of a key here is cast to MetadataField, so both lists must keep one order: "files"
// is at index 3, which is kFiles.
constexpr std::array<std::string_view, kMetadataFieldCount> kMetadataKeys = {"char_count", "width", "height", "files",
                                                                            "file_sizes"};

// Stores one member's value in `m`. On an error the record may be half filled, which is harmless
// because read_object then drops it.
std::expected<void, Error> read_metadata_field(ClipMetadata& m, MetadataField field, const Value& v) {
  switch (field) {
    case kCharCount: return assign(m.char_count, read_optional_unsigned<std::uint64_t>(v, "u64"));
    case kWidth:
    // Both members have the same type, so the conditional names the chosen member itself and
    // assign writes straight into it.
    case kHeight: return assign(field == kWidth ? m.width : m.height, read_optional_unsigned<std::uint32_t>(v, "u32"));
    case kFiles: {
      const auto* items = v.array();
      // Null is refused here, unlike for the three numbers: a record without files leaves the key
      // out.
      if (items == nullptr) return std::unexpected(invalid_type(v, "a sequence"));
      m.files.clear();
      for (const Value& item : *items) {
        auto s = read_string(item);
        if (!s) return std::unexpected(s.error());
        m.files.push_back(std::move(*s));
      }
      return {};
    }
    case kFileSizes: {
      const auto* items = v.array();
      if (items == nullptr) return std::unexpected(invalid_type(v, "a sequence"));
      m.file_sizes.clear();
      for (const Value& item : *items) {
        // A null item becomes an empty entry rather than being skipped, so later sizes keep their
        // index: [120, null, 7] gives three entries with the middle one unknown.
        auto n = read_optional_unsigned<std::uint64_t>(item, "u64");
        if (!n) return std::unexpected(n.error());
        m.file_sizes.push_back(*n);
      }
      return {};
    }
    case kMetadataFieldCount: break;
  }
  return {};
}

// ---- HistoryQuery ----

enum QueryField { kFavoritesOnly, kQuery, kPage, kPageSize, kContentType, kSourceId, kSince, kQueryFieldCount };
// The order counts twice: it maps a key to its QueryField, and it is the order of values in the
// array form. Moving a key changes what existing array arguments mean.
constexpr std::array<std::string_view, kQueryFieldCount> kQueryKeys = {
    "favorites_only", "query", "page", "page_size", "content_type", "source_id", "since"};

std::expected<void, Error> read_query_field(HistoryQuery& q, QueryField field, const Value& v) {
  switch (field) {
    case kFavoritesOnly: return assign(q.favorites_only, read_bool(v));
    case kQuery: return assign(q.query, read_string(v));
    case kPage:
    case kPageSize: {
      // The UINT32_MAX bound is what lets the cast below narrow without losing bits. Zero is not
      // singled out here.
      auto n = read_unsigned(v, UINT32_MAX, "u32");
      if (!n) return std::unexpected(n.error());
      (field == kPage ? q.page : q.page_size) = static_cast<std::uint32_t>(*n);
      return {};
    }
    case kContentType: {
      // Null clears the filter, which is the same as leaving the key out.
      if (v.is_null()) {
        q.content_type.reset();
        return {};
      }
      return assign(q.content_type, read_enum_text<ContentType>(v, kContentTypeTexts, "enum ContentType"));
    }
    case kSourceId: return assign(q.source_id, read_optional_string(v));
    case kSince: {
      if (v.is_null()) {
        q.since.reset();
        return {};
      }
      const std::string* s = v.string();
      if (s == nullptr) return std::unexpected(invalid_type(v, "an RFC 3339 date-time string"));
      auto t = support::rfc3339::parse(*s);
      // The message carries both the offending text and the parser's reason, tied to the value it
      // came from.
      if (!t) return std::unexpected(error_at(v, fmt::format("invalid RFC 3339 date-time \"{}\": {}", *s, t.error())));
      q.since = *t;
      return {};
    }
    case kQueryFieldCount: break;
  }
  return {};
}

// Reads a record from an object's members: known keys once each, unknown
// keys skipped whatever their value.
template <class Record, std::size_t N, class ReadField>
std::expected<Record, Error> read_object(const Object& members, const std::array<std::string_view, N>& keys,
                                         ReadField read_field) {
  // Starts from the member defaults, so an absent key keeps its own: "{}" read as a HistoryQuery
  // gives page 1 and page_size 10.
  Record record;
  // read_members supplies the index of the matched key in `keys`; the callback turns it into a
  // field and its error ends up as the result of the whole read.
  auto read = read_members(
      members, keys, [&](std::size_t field, const Value& v) { return read_field(record, field, v); }, skip_unknown);
  if (!read) return std::unexpected(std::move(read.error()));
  return record;
}

}  // namespace

std::expected<ClipMetadata, Error> read_clip_metadata(std::string_view text) {
  // Malformed JSON and a well-formed value of the wrong shape reach the caller as the same Error
  // type.
  auto parsed = support::json::parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  return read_clip_metadata(*parsed);
}

std::expected<ClipMetadata, Error> read_clip_metadata(const Value& value) {
  const auto* members = value.object();
  if (members == nullptr) return std::unexpected(invalid_type(value, kMetadataName));
  return read_object<ClipMetadata>(*members, kMetadataKeys, [](ClipMetadata& m, std::size_t field, const Value& v) {
    return read_metadata_field(m, static_cast<MetadataField>(field), v);
  });
}

std::expected<HistoryQuery, Error> read_history_query(const Value& value) {
  auto read_field = [](HistoryQuery& q, std::size_t field, const Value& v) {
    return read_query_field(q, static_cast<QueryField>(field), v);
  };
  if (const auto* members = value.object()) return read_object<HistoryQuery>(*members, kQueryKeys, read_field);
  if (const auto* items = value.array()) {
    // Checked before the loop because the index becomes a QueryField: an eighth value would have
    // index 7, kQueryFieldCount, which read_query_field accepts without storing anything.
    if (items->size() > kQueryFieldCount) {
      return std::unexpected(error_at(
          value, fmt::format("invalid length {}, expected {} with at most {} elements", items->size(), kQueryName,
                             static_cast<int>(kQueryFieldCount))));
    }
    HistoryQuery q;
    // A shorter array fills only the leading fields: [true, "cat", 2] sets favorites_only, query
    // and page, and page_size stays 10. An empty array gives the default query.
    for (std::size_t i = 0; i < items->size(); ++i) {
      auto read = read_field(q, i, (*items)[i]);
      if (!read) return std::unexpected(read.error());
    }
    return q;
  }
  return std::unexpected(invalid_type(value, kQueryName));
}

std::expected<HistoryQuery, Error> read_history_query(std::string_view text) {
  auto parsed = support::json::parse(text);
  if (!parsed) return std::unexpected(parsed.error());
  return read_history_query(*parsed);
}

}  // namespace jorvabel::history::model
