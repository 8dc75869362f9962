// Compact writers. Keys go out in the fixed order the front end and the
// stored metadata text rely on; nothing here can fail.
#include "history/model/json.h"
#include "support/rfc3339.h"

namespace jorvabel::history::model {
namespace {

using support::json::ObjectWriter;

// Keeps the time format in one place, so both clip times go out alike.
void write_time(ObjectWriter& object, std::string_view key, support::rfc3339::Timestamp t) {
  object.string(key, support::rfc3339::format_wire(t));
}

// Writes the nine summary members, so the detail can continue the same flat
// object.
void write_summary_members(ObjectWriter& object, const ClipSummary& s) {
  // Leaves the object open: the caller adds further members if it has them and then calls finish.
  object.boolean("is_favorite", s.is_favorite);
  object.string("id", s.id);
  object.string("content_type", to_text(s.content_type));
  object.string("preview", s.preview);
  // key returns the output string itself, so the value must be appended at once, before the next
  // member. A clip without a source still gets the key, with null.
  std::string& source = object.key("source_app");
  if (s.source_app) {
    write_json(source, *s.source_app);
  } else {
    source += "null";
  }
  write_time(object, "created_at", s.created_at);
  write_time(object, "last_used_at", s.last_used_at);
  object.number("byte_size", s.byte_size);
  // The key is present even when no fact is known; the value is then "{}".
  write_json(object.key("metadata"), s.metadata);
}

// Picks the write_json overload by the element type, so one helper serves summaries, flavors and
// source options.
template <class T>
void write_records(std::string& out, const std::vector<T>& items) {
  support::json::write_array(out, items, [](std::string& o, const T& item) { write_json(o, item); });
}

}  // namespace

void write_json(std::string& out, const SourceApp& source) {
  ObjectWriter object(out);
  object.string("id", source.id);
  object.string("name", source.name);
  object.finish();
}

void write_json(std::string& out, const FlavorInfo& info) {
  ObjectWriter object(out);
  object.string("format", info.format);
  object.number("byte_size", info.byte_size);
  object.finish();
}

void write_json(std::string& out, const ClipMetadata& m) {
  ObjectWriter object(out);
  // Tests for presence, not for zero: a known count of 0 is written as 0, and only an unknown one
  // is left out.
  if (m.char_count) object.number("char_count", *m.char_count);
  if (m.width) object.number("width", *m.width);
  if (m.height) object.number("height", *m.height);
  // Leaving out an empty list loses nothing, as read_clip_metadata gives an empty list for a
  // missing key.
  if (!m.files.empty()) {
    support::json::write_array(object.key("files"), m.files,
                               [](std::string& o, const std::string& file) { support::json::append_string(o, file); });
  }
  if (!m.file_sizes.empty()) {
    support::json::write_array(object.key("file_sizes"), m.file_sizes,
                               [](std::string& o, const std::optional<std::uint64_t>& size) {
                                 // An unknown size holds its place as null, so sizes still line up
                                 // with `files`: 120, none, 7 becomes [120,null,7], which the
                                 // reader turns back into the same list.
                                 if (size) {
                                   support::json::append_number(o, *size);
                                 } else {
                                   o += "null";
                                 }
                               });
  }
  object.finish();
}

void write_json(std::string& out, const ClipSummary& summary) {
  ObjectWriter object(out);
  write_summary_members(object, summary);
  object.finish();
}

void write_json(std::string& out, const ClipDetail& detail) {
  ObjectWriter object(out);
  // The summary members go into this same object rather than a nested one, so plain_text and
  // flavors follow them at the top level.
  write_summary_members(object, detail.summary);
  object.optional_string("plain_text", detail.plain_text);
  write_records(object.key("flavors"), detail.flavors);
  object.finish();
}

void write_json(std::string& out, const HistoryPage& page) {
  ObjectWriter object(out);
  write_records(object.key("items"), page.items);
  object.number("page", page.page);
  object.number("page_size", page.page_size);
  object.number("total", page.total);
  object.number("total_pages", page.total_pages);
  object.finish();
}

void write_json(std::string& out, const HistorySourceOption& option) {
  ObjectWriter object(out);
  object.string("id", option.id);
  object.string("name", option.name);
  object.boolean("available", option.available);
  object.finish();
}

void write_json(std::string& out, const HistoryFacets& facets) {
  ObjectWriter object(out);
  object.number("type_total", facets.type_total);
  // A second writer on the same output string: it must be finished before `object` takes its next
  // key, or "sources" would land inside the counts.
  ObjectWriter counts(object.key("type_counts"));
  // Follows the map's order, so text 3 and color 1 go out as {"color":1,"text":3}.
  for (const auto& [type, count] : facets.type_counts) counts.number(type, count);
  counts.finish();
  write_records(object.key("sources"), facets.sources);
  object.finish();
}

}  // namespace jorvabel::history::model
