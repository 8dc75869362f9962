#include "storage/database/history_plans.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "storage/database/query_conditions.h"
#include "storage/database/rows.h"
#include "storage/sqlite/bind.h"
#include "storage/sqlite/connection.h"
#include "storage/sqlite/statement.h"
#include "support/rfc3339.h"
#include "support/unicode.h"

namespace jorvabel::storage::database::plans {
namespace {

using error::Result;
using history::model::HistoryFacets;
using history::model::HistoryPage;
using history::model::HistoryQuery;
using history::model::HistorySourceOption;

// A short term against the clip's stored full-text row (the same text the
// full-text table's columns hold), found by the clip's rowid.
constexpr std::string_view kShortTerm =
    "EXISTS (SELECT 1 FROM clips_fts_content f WHERE f.id = c.rowid AND (f.c1 LIKE ? ESCAPE '\\' OR "
    "f.c2 LIKE ? ESCAPE '\\' OR f.c3 LIKE ? ESCAPE '\\'))";
constexpr std::string_view kShortTermAlone =
    "(f.c1 LIKE ? ESCAPE '\\' OR f.c2 LIKE ? ESCAPE '\\' OR f.c3 LIKE ? ESCAPE '\\')";

std::string_view match_condition(MatchJoin join) {
  switch (join) {
    case MatchJoin::Lookup: return "c.rowid IN (SELECT rowid FROM clips_fts WHERE clips_fts MATCH ?)";
    case MatchJoin::Walk: return "+c.rowid IN (SELECT rowid FROM clips_fts WHERE clips_fts MATCH ?)";
    case MatchJoin::Probe:
      return "EXISTS (SELECT 1 FROM clips_fts WHERE clips_fts MATCH ? AND clips_fts.rowid = c.rowid)";
  }
  return {};
}

// A query's conditions, taken apart for the plans. Same rules as
// query_conditions: every term narrows; empty source id filters nothing.
struct Filter {
  std::optional<std::string> match;         // all long terms, one FTS5 expression
  std::vector<std::string> short_patterns;  // one LIKE pattern per short term
  bool favorites = false;
  std::optional<std::string> content_type;
  std::optional<std::string> source_id;
  std::optional<std::string> since;

  bool has_terms() const { return match || !short_patterns.empty(); }
  bool only_terms() const { return !favorites && !content_type && !source_id && !since; }
};

Filter make_filter(const HistoryQuery& query, bool include_content_type, bool include_source) {
  Filter f;
  f.favorites = query.favorites_only;
  for (const std::string_view term : search_terms(query.query)) {
    if (support::unicode::scalar_count(term) < kMinFtsTermChars) {
      f.short_patterns.push_back("%" + like_pattern(term) + "%");
    } else if (f.match) {
      // FTS5's AND: a row holding every phrase. With one row per clip that
      // is a clip matching every term, as one IN per term answers.
      *f.match += " AND " + fts_phrase(term);
    } else {
      f.match = fts_phrase(term);
    }
  }
  if (include_content_type && query.content_type) f.content_type = std::string(history::model::to_text(*query.content_type));
  if (include_source && query.source_id && !query.source_id->empty()) f.source_id = *query.source_id;
  if (query.since) f.since = support::rfc3339::format_stored(*query.since);
  return f;
}

QueryConditions conditions(const Filter& f, MatchJoin join) {
  QueryConditions out;
  if (f.favorites) out.conditions.emplace_back("c.favorited_at IS NOT NULL");
  if (f.match) {
    out.conditions.emplace_back(match_condition(join));
    out.params.emplace_back(*f.match);
  }
  for (const std::string& pattern : f.short_patterns) {
    out.conditions.emplace_back(kShortTerm);
    for (int column = 0; column < 3; ++column) out.params.emplace_back(pattern);
  }
  if (f.content_type) {
    out.conditions.emplace_back("c.content_type = ?");
    out.params.emplace_back(*f.content_type);
  }
  if (f.source_id) {
    out.conditions.emplace_back(kSourceCondition);
    out.params.emplace_back(*f.source_id);
  }
  if (f.since) {
    out.conditions.emplace_back("c.last_used_at >= ?");
    out.params.emplace_back(*f.since);
  }
  return out;
}

Result<std::uint64_t> count_of(sqlite::Connection& conn, const std::string& sql, std::span<const QueryParam> params) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = bind_params(*stmt, params); !bound) return std::unexpected(bound.error());
  return sqlite::read_one_row(*stmt, [](const sqlite::Statement& row) { return row.column_uint64(0); });
}

Result<std::uint64_t> match_count(sqlite::Connection& conn, const std::string& match) {
  const std::vector<QueryParam> params{match};
  return count_of(conn, "SELECT COUNT(*) FROM clips_fts WHERE clips_fts MATCH ?", params);
}

// The number of clips `f` selects. With no condition but the terms, the
// full-text table answers alone: it holds one row per clip.
Result<std::uint64_t> count_clips(sqlite::Connection& conn, const Filter& f) {
  if (f.has_terms() && f.only_terms()) {
    if (f.short_patterns.empty()) return match_count(conn, *f.match);
    std::vector<std::string> parts;
    std::vector<QueryParam> params;
    if (f.match) {
      parts.emplace_back("f.id IN (SELECT rowid FROM clips_fts WHERE clips_fts MATCH ?)");
      params.emplace_back(*f.match);
    }
    for (const std::string& pattern : f.short_patterns) {
      parts.emplace_back(kShortTermAlone);
      for (int column = 0; column < 3; ++column) params.emplace_back(pattern);
    }
    return count_of(conn, "SELECT COUNT(*) FROM clips_fts_content f" + where_clause(parts), params);
  }
  const QueryConditions c = conditions(f, MatchJoin::Lookup);
  return count_of(conn, "SELECT COUNT(*) FROM clips c" + where_clause(c.conditions), c.params);
}

// Rough costs in microseconds per row on a warm cache, from the benchmark
// at 100,000 and 1,000,000 clips: only their proportions matter.
constexpr double kLookupPerMatch = 8.0;   // fetch a clip by rowid and sort it
constexpr double kKeepPerMatch = 0.5;     // read a rowid from the index into the kept set
constexpr double kWalkPerEntry = 0.3;     // step the order index and check the kept set
constexpr double kProbePerEntry = 300.0;  // ask the full-text index about one rowid

// How a page with long terms is best read, from the number of matches
// (`matches`), of clips (`clips`) and of rows wanted (offset + page size).
MatchJoin choose_join(std::uint64_t matches, std::uint64_t clips, std::uint64_t wanted) {
  const double n = static_cast<double>(std::max<std::uint64_t>(matches, 1));
  const double all = static_cast<double>(std::max<std::uint64_t>(clips, 1));
  // Entries the walk passes, when the matches are spread evenly over the order.
  const double walked = std::min(all, static_cast<double>(wanted) * all / n);
  const double lookup = n * kLookupPerMatch;
  const double walk = n * kKeepPerMatch + walked * kWalkPerEntry;
  const double probe = walked * kProbePerEntry;
  if (lookup <= walk && lookup <= probe) return MatchJoin::Lookup;
  return walk <= probe ? MatchJoin::Walk : MatchJoin::Probe;
}

Result<std::uint64_t> clip_count_estimate(sqlite::Connection& conn) {
  // The largest rowid: one index step, and never below the number of clips.
  return count_of(conn, "SELECT COALESCE(MAX(rowid), 0) FROM clips", {});
}

}  // namespace

Result<HistoryPage> query_history(sqlite::Connection& conn, const HistoryQuery& query,
                                  std::optional<MatchJoin> forced) {
  const Filter f = make_filter(query, true, true);
  auto total = count_clips(conn, f);
  if (!total) return std::unexpected(total.error());

  const std::int64_t offset = (std::int64_t{query.page} - 1) * query.page_size;
  const std::string_view order = query.favorites_only ? "c.favorited_at" : "c.sort_at";
  const std::string_view order_index = query.favorites_only ? "idx_clips_starred_order" : "idx_clips_order";
  std::string from = "clips c";
  MatchJoin join = MatchJoin::Lookup;
  if (f.match) {
    // The count of matches is cheap (the full-text index alone) and says how
    // the page is best read.
    std::uint64_t matches = *total;
    if (!f.only_terms() || !f.short_patterns.empty()) {
      auto counted = match_count(conn, *f.match);
      if (!counted) return std::unexpected(counted.error());
      matches = *counted;
    }
    auto clips = clip_count_estimate(conn);
    if (!clips) return std::unexpected(clips.error());
    join = forced.value_or(choose_join(matches, *clips, static_cast<std::uint64_t>(offset) + query.page_size));
    from = join == MatchJoin::Lookup ? "clips c NOT INDEXED" : fmt::format("clips c INDEXED BY {}", order_index);
  } else if (f.has_terms()) {
    // Short terms only: each row the order walk meets is checked by one
    // look-up; the walk stops once the page is full.
    from = fmt::format("clips c INDEXED BY {}", order_index);
  }
  QueryConditions c = conditions(f, join);
  auto stmt = conn.prepare(fmt::format("SELECT {} FROM {}{} ORDER BY {} DESC, c.id DESC LIMIT ? OFFSET ?",
                                       kSummaryColumns, from, where_clause(c.conditions), order));
  if (!stmt) return std::unexpected(stmt.error());
  c.params.emplace_back(std::int64_t{query.page_size});
  c.params.emplace_back(offset);
  if (auto bound = bind_params(*stmt, c.params); !bound) return std::unexpected(bound.error());
  auto items = sqlite::read_rows(*stmt, summary_from_row);
  if (!items) return std::unexpected(items.error());

  HistoryPage page;
  page.items = std::move(*items);
  page.page = query.page;
  page.page_size = query.page_size;
  page.total = *total;
  const std::uint64_t pages = (*total + query.page_size - 1) / query.page_size;
  page.total_pages = static_cast<std::uint32_t>(std::min<std::uint64_t>(pages, std::numeric_limits<std::uint32_t>::max()));
  return page;
}

namespace {

struct Source {
  std::string id;
  std::string name;
  std::string newest_use;
};

// The distinct (source_id, source_name) pairs whose id or name is LIKE
// `pattern`, with the newest last_used_at of each: one index seek per pair
// to find it and one to read its newest use, instead of grouping every clip.
Result<std::vector<Source>> matching_sources(sqlite::Connection& conn, const std::string& pattern) {
  auto first = conn.prepare(
      "SELECT source_id, source_name FROM clips WHERE source_id IS NOT NULL AND source_name IS NOT NULL "
      "ORDER BY source_id, source_name LIMIT 1");
  if (!first) return std::unexpected(first.error());
  auto next = conn.prepare(
      "SELECT source_id, source_name FROM clips WHERE source_name IS NOT NULL AND (source_id, source_name) > (?1, ?2) "
      "ORDER BY source_id, source_name LIMIT 1");
  if (!next) return std::unexpected(next.error());
  auto like = conn.prepare("SELECT ?2 LIKE ?3 ESCAPE '\\' OR ?1 LIKE ?3 ESCAPE '\\'");
  if (!like) return std::unexpected(like.error());
  auto newest = conn.prepare("SELECT MAX(last_used_at) FROM clips WHERE source_id = ?1 AND source_name = ?2");
  if (!newest) return std::unexpected(newest.error());

  std::vector<Source> sources;
  sqlite::Statement* seek = &*first;
  while (true) {
    using Pair = std::pair<std::string, std::string>;
    auto pair = sqlite::read_first_row(*seek, [](const sqlite::Statement& row) -> Result<Pair> {
      auto id = row.column_text(0);
      if (!id) return std::unexpected(id.error());
      auto name = row.column_text(1);
      if (!name) return std::unexpected(name.error());
      return Pair{std::move(*id), std::move(*name)};
    });
    if (!pair) return std::unexpected(pair.error());
    if (!*pair) break;
    const auto& [id, name] = **pair;
    if (auto r = seek->reset(); !r) return std::unexpected(r.error());

    if (auto r = like->reset(); !r) return std::unexpected(r.error());
    if (auto r = sqlite::bind_all(*like, id, name, pattern); !r) return std::unexpected(r.error());
    auto listed = sqlite::read_one_row(*like, [](const sqlite::Statement& row) { return row.column_bool(0); });
    if (!listed) return std::unexpected(listed.error());
    if (*listed) {
      if (auto r = newest->reset(); !r) return std::unexpected(r.error());
      if (auto r = sqlite::bind_all(*newest, id, name); !r) return std::unexpected(r.error());
      auto at = sqlite::read_one_row(*newest, [](const sqlite::Statement& row) { return row.column_text(0); });
      if (!at) return std::unexpected(at.error());
      sources.push_back(Source{id, name, std::move(*at)});
    }

    seek = &*next;
    if (auto r = seek->reset(); !r) return std::unexpected(r.error());
    if (auto r = sqlite::bind_all(*seek, id, name); !r) return std::unexpected(r.error());
  }
  // Newest use first; pairs with the same newest use stay in (id, name)
  // order, as the grouped statement's stable sort leaves them.
  std::stable_sort(sources.begin(), sources.end(),
                   [](const Source& a, const Source& b) { return a.newest_use > b.newest_use; });
  if (sources.size() > 20) sources.resize(20);
  return sources;
}

// Clips per type, with no condition. The whole table is counted from its
// b-tree pages alone, and so are the index entries of every type but text,
// which is then the difference: text is the commonest type by far, and its
// entries are the ones left unread.
Result<std::map<std::string, std::uint64_t>> count_types(sqlite::Connection& conn) {
  auto all = count_of(conn, "SELECT COUNT(*) FROM clips", {});
  if (!all) return std::unexpected(all.error());
  auto stmt = conn.prepare(
      "SELECT content_type, COUNT(*) FROM clips WHERE content_type < 'text' GROUP BY content_type UNION ALL "
      "SELECT content_type, COUNT(*) FROM clips WHERE content_type > 'text' GROUP BY content_type");
  if (!stmt) return std::unexpected(stmt.error());
  std::map<std::string, std::uint64_t> counts;
  std::uint64_t others = 0;
  auto walked = sqlite::for_each_row(*stmt, [&](const sqlite::Statement& row) -> Result<void> {
    auto type = row.column_text(0);
    if (!type) return std::unexpected(type.error());
    auto n = row.column_uint64(1);
    if (!n) return std::unexpected(n.error());
    counts[std::move(*type)] = *n;
    others += *n;
    return {};
  });
  if (!walked) return std::unexpected(walked.error());
  if (*all > others) counts["text"] = *all - others;
  return counts;
}

}  // namespace

Result<HistoryFacets> history_facets(sqlite::Connection& conn, const HistoryQuery& query,
                                     std::string_view source_query) {
  HistoryFacets facets;
  const Filter types = make_filter(query, false, true);
  if (!types.has_terms() && types.only_terms()) {
    auto counted = count_types(conn);
    if (!counted) return std::unexpected(counted.error());
    facets.type_counts = std::move(*counted);
    for (const auto& [type, n] : facets.type_counts) facets.type_total += n;
  } else {
    const QueryConditions c = conditions(types, MatchJoin::Lookup);
    auto stmt = conn.prepare(
        fmt::format("SELECT content_type, COUNT(*) FROM clips c{} GROUP BY content_type", where_clause(c.conditions)));
    if (!stmt) return std::unexpected(stmt.error());
    if (auto bound = bind_params(*stmt, c.params); !bound) return std::unexpected(bound.error());
    auto walked = sqlite::for_each_row(*stmt, [&](const sqlite::Statement& row) -> Result<void> {
      auto type = row.column_text(0);
      if (!type) return std::unexpected(type.error());
      auto count = row.column_uint64(1);
      if (!count) return std::unexpected(count.error());
      facets.type_counts[std::move(*type)] = *count;
      facets.type_total += *count;
      return {};
    });
    if (!walked) return std::unexpected(walked.error());
  }

  const std::string pattern = "%" + like_pattern(support::unicode::trim_white_space(source_query)) + "%";
  auto sources = matching_sources(conn, pattern);
  if (!sources) return std::unexpected(sources.error());
  for (Source& source : *sources) {
    facets.sources.push_back(HistorySourceOption{std::move(source.id), std::move(source.name), false});
  }
  if (facets.sources.empty()) return facets;

  const Filter f = make_filter(query, true, false);
  QueryConditions c = conditions(f, MatchJoin::Lookup);
  if (f.has_terms()) {
    // One pass over the clips the terms select, noting their sources.
    auto stmt = conn.prepare(fmt::format("SELECT DISTINCT c.source_id FROM clips c{}", where_clause(c.conditions)));
    if (!stmt) return std::unexpected(stmt.error());
    if (auto bound = bind_params(*stmt, c.params); !bound) return std::unexpected(bound.error());
    std::set<std::string> seen;
    auto walked = sqlite::for_each_row(*stmt, [&](const sqlite::Statement& row) -> Result<void> {
      auto id = row.column_optional_text(0);
      if (!id) return std::unexpected(id.error());
      if (*id) seen.insert(std::move(**id));
      return {};
    });
    if (!walked) return std::unexpected(walked.error());
    for (HistorySourceOption& source : facets.sources) source.available = seen.contains(source.id);
    return facets;
  }
  // Without terms each source is one index seek that stops at its first clip.
  c.conditions.emplace_back(kSourceCondition);
  c.params.emplace_back(std::string());
  auto stmt = conn.prepare(fmt::format("SELECT EXISTS (SELECT 1 FROM clips c{})", where_clause(c.conditions)));
  if (!stmt) return std::unexpected(stmt.error());
  for (HistorySourceOption& source : facets.sources) {
    c.params.back() = source.id;
    if (auto r = stmt->reset(); !r) return std::unexpected(r.error());
    if (auto bound = bind_params(*stmt, c.params); !bound) return std::unexpected(bound.error());
    auto exists = sqlite::read_one_row(*stmt, [](const sqlite::Statement& row) { return row.column_bool(0); });
    if (!exists) return std::unexpected(exists.error());
    source.available = *exists;
  }
  return facets;
}

}  // namespace jorvabel::storage::database::plans
