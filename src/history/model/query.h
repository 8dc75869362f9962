// The history browser's request and what it gets back: one page of clips,
// and the counts and source choices of the filters.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "history/model/clip.h"
#include "history/model/content_type.h"
#include "support/rfc3339.h"

namespace jorvabel::history::model {

struct HistoryQuery {
  bool favorites_only = false;  // only starred clips, ordered by star time
  std::string query;            // search terms separated by white space
  std::uint32_t page = 1;       // counted from 1; range checked by the query layer
  std::uint32_t page_size = 10;
  std::optional<ContentType> content_type;
  std::optional<std::string> source_id;
  // Only clips last used at or after this instant.
  std::optional<support::rfc3339::Timestamp> since;

  bool operator==(const HistoryQuery&) const = default;
};

struct HistoryPage {
  std::vector<ClipSummary> items;  // display order
  std::uint32_t page = 1;          // echoed, also beyond the last page
  std::uint32_t page_size = 10;    // echoed
  std::uint64_t total = 0;         // clips matching the request
  std::uint32_t total_pages = 0;   // ceil(total / page_size), 0 when total is 0

  bool operator==(const HistoryPage&) const = default;
};

struct HistorySourceOption {
  std::string id;
  std::string name;
  bool available = false;  // some clip of this source matches the rest of the request

  bool operator==(const HistorySourceOption&) const = default;
};

struct HistoryFacets {
  std::uint64_t type_total = 0;  // sum of all type counts
  // Content type text to count; only types with a matching clip appear.
  // std::map keeps the keys in ascending byte order, as written.
  std::map<std::string, std::uint64_t> type_counts;
  std::vector<HistorySourceOption> sources;  // at most 20, most recently used first

  bool operator==(const HistoryFacets&) const = default;
};

}  // namespace jorvabel::history::model
