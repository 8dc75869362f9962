// Compact writers. Keys go out in the fixed order the front end and the
// stored metadata text rely on; nothing here can fail.
#include <iterator>

#include <fmt/core.h>

#include "history/model/json.h"
#include "support/rfc3339.h"

namespace jorvabel::history::model {
namespace {

using support::json::append_string;

void append_number(std::string& out, std::uint64_t n) { fmt::format_to(std::back_inserter(out), "{}", n); }

void append_key(std::string& out, std::string_view key) {
  append_string(out, key);
  out += ':';
}

void append_time(std::string& out, support::rfc3339::Timestamp t) {
  append_string(out, support::rfc3339::format_wire(t));
}

void append_bool(std::string& out, bool b) { out += b ? "true" : "false"; }

void append_optional_string(std::string& out, const std::optional<std::string>& s) {
  if (s) {
    append_string(out, *s);
  } else {
    out += "null";
  }
}

// Writes the nine summary keys without the surrounding braces, so the
// detail can continue the same flat object.
void append_summary_members(std::string& out, const ClipSummary& s) {
  append_key(out, "is_favorite");
  append_bool(out, s.is_favorite);
  out += ',';
  append_key(out, "id");
  append_string(out, s.id);
  out += ',';
  append_key(out, "content_type");
  append_string(out, to_text(s.content_type));
  out += ',';
  append_key(out, "preview");
  append_string(out, s.preview);
  out += ',';
  append_key(out, "source_app");
  if (s.source_app) {
    write_json(out, *s.source_app);
  } else {
    out += "null";
  }
  out += ',';
  append_key(out, "created_at");
  append_time(out, s.created_at);
  out += ',';
  append_key(out, "last_used_at");
  append_time(out, s.last_used_at);
  out += ',';
  append_key(out, "byte_size");
  append_number(out, s.byte_size);
  out += ',';
  append_key(out, "metadata");
  write_json(out, s.metadata);
}

template <class T>
void append_array(std::string& out, const std::vector<T>& items) {
  out += '[';
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i > 0) out += ',';
    write_json(out, items[i]);
  }
  out += ']';
}

}  // namespace

void write_json(std::string& out, const SourceApp& source) {
  out += '{';
  append_key(out, "id");
  append_string(out, source.id);
  out += ',';
  append_key(out, "name");
  append_string(out, source.name);
  out += '}';
}

void write_json(std::string& out, const FlavorInfo& info) {
  out += '{';
  append_key(out, "format");
  append_string(out, info.format);
  out += ',';
  append_key(out, "byte_size");
  append_number(out, info.byte_size);
  out += '}';
}

void write_json(std::string& out, const ClipMetadata& m) {
  out += '{';
  bool first = true;
  auto next_key = [&](std::string_view key) {
    if (!first) out += ',';
    first = false;
    append_key(out, key);
  };
  if (m.char_count) {
    next_key("char_count");
    append_number(out, *m.char_count);
  }
  if (m.width) {
    next_key("width");
    append_number(out, *m.width);
  }
  if (m.height) {
    next_key("height");
    append_number(out, *m.height);
  }
  if (!m.files.empty()) {
    next_key("files");
    out += '[';
    for (std::size_t i = 0; i < m.files.size(); ++i) {
      if (i > 0) out += ',';
      append_string(out, m.files[i]);
    }
    out += ']';
  }
  if (!m.file_sizes.empty()) {
    next_key("file_sizes");
    out += '[';
    for (std::size_t i = 0; i < m.file_sizes.size(); ++i) {
      if (i > 0) out += ',';
      if (m.file_sizes[i]) {
        append_number(out, *m.file_sizes[i]);
      } else {
        out += "null";
      }
    }
    out += ']';
  }
  out += '}';
}

void write_json(std::string& out, const ClipSummary& summary) {
  out += '{';
  append_summary_members(out, summary);
  out += '}';
}

void write_json(std::string& out, const ClipDetail& detail) {
  out += '{';
  append_summary_members(out, detail.summary);
  out += ',';
  append_key(out, "plain_text");
  append_optional_string(out, detail.plain_text);
  out += ',';
  append_key(out, "flavors");
  append_array(out, detail.flavors);
  out += '}';
}

void write_json(std::string& out, const HistoryPage& page) {
  out += '{';
  append_key(out, "items");
  append_array(out, page.items);
  out += ',';
  append_key(out, "page");
  append_number(out, page.page);
  out += ',';
  append_key(out, "page_size");
  append_number(out, page.page_size);
  out += ',';
  append_key(out, "total");
  append_number(out, page.total);
  out += ',';
  append_key(out, "total_pages");
  append_number(out, page.total_pages);
  out += '}';
}

void write_json(std::string& out, const HistorySourceOption& option) {
  out += '{';
  append_key(out, "id");
  append_string(out, option.id);
  out += ',';
  append_key(out, "name");
  append_string(out, option.name);
  out += ',';
  append_key(out, "available");
  append_bool(out, option.available);
  out += '}';
}

void write_json(std::string& out, const HistoryFacets& facets) {
  out += '{';
  append_key(out, "type_total");
  append_number(out, facets.type_total);
  out += ',';
  append_key(out, "type_counts");
  out += '{';
  bool first = true;
  for (const auto& [type, count] : facets.type_counts) {
    if (!first) out += ',';
    first = false;
    append_key(out, type);
    append_number(out, count);
  }
  out += '}';
  out += ',';
  append_key(out, "sources");
  append_array(out, facets.sources);
  out += '}';
}

}  // namespace jorvabel::history::model
