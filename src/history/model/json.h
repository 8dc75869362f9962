// JSON forms of the history records: compact writers with keys in a fixed
// order, and the two readers (stored metadata text, the query argument).
#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "history/model/clip.h"
#include "history/model/metadata.h"
#include "history/model/query.h"
#include "support/json.h"

namespace jorvabel::history::model {

// Each writer appends the record's compact JSON form to `out`; times go out
// in the front-end form (support::rfc3339::format_wire).
void write_json(std::string& out, const SourceApp& source);
void write_json(std::string& out, const FlavorInfo& info);
// Leaves out every empty field; "{}" when all are empty.
void write_json(std::string& out, const ClipMetadata& metadata);
void write_json(std::string& out, const ClipSummary& summary);
// One flat object: the nine summary keys, "plain_text", "flavors".
void write_json(std::string& out, const ClipDetail& detail);
void write_json(std::string& out, const HistoryPage& page);
void write_json(std::string& out, const HistorySourceOption& option);
void write_json(std::string& out, const HistoryFacets& facets);

// The same forms as fresh strings.
template <class T>
std::string to_json(const T& record) {
  std::string out;
  write_json(out, record);
  return out;
}

// Reads stored metadata text: any subset of the five keys, null as none for
// the numbers, unknown keys skipped, a repeated key refused. Callers reading
// rows turn the error into a Storage failure.
std::expected<ClipMetadata, support::json::Error> read_clip_metadata(std::string_view text);
std::expected<ClipMetadata, support::json::Error> read_clip_metadata(const support::json::Value& value);

// Reads a HistoryQuery argument, as an object or as an array of up to seven
// values in field order. Callers turn the error into an invalid argument.
std::expected<HistoryQuery, support::json::Error> read_history_query(std::string_view text);
std::expected<HistoryQuery, support::json::Error> read_history_query(const support::json::Value& value);

}  // namespace jorvabel::history::model
