#include "storage/database/history_plans.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <limits>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "storage/database/long_terms.h"
#include "storage/database/match_readers.h"
#include "storage/database/matched_facets.h"
#include "storage/database/query_conditions.h"
#include "storage/database/rows.h"
#include "storage/database/search_support.h"
#include "storage/database/short_terms.h"
#include "storage/database/term_matches.h"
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

// A query's conditions, taken apart for the plans. Same rules as
// query_conditions: every term narrows; empty source id filters nothing.
struct Filter {
  Matches match;
  std::vector<std::string> long_words;  // the terms of match.long_terms, as typed
  std::vector<std::string> short_patterns;  // LIKE patterns of short terms the index cannot answer
  bool favorites = false;
  std::optional<std::string> content_type;
  std::optional<std::string> source_id;
  std::optional<std::string> since;
  // The match is one term of three characters (a single trigram) or of one
  // character: the kind of term most clips hold.
  bool common_term = false;

  bool has_terms() const { return static_cast<bool>(match) || !short_patterns.empty(); }
  bool only_terms() const { return !favorites && !content_type && !source_id && !since; }
};

// `expression` AND `phrase` (FTS5's AND: a row holding every phrase; with
// one row per clip, a clip matching every term, as one IN per term answers).
void add_phrase(std::optional<std::string>& expression, const std::string& phrase) {
  expression = expression ? *expression + " AND " + phrase : phrase;
}

// `short_index`: clips_short answers short terms (SearchSupport::short_terms).
Filter make_filter(const HistoryQuery& query, bool include_content_type, bool include_source, bool short_index) {
  Filter f;
  f.favorites = query.favorites_only;
  std::size_t terms = 0;
  for (const std::string_view term : search_terms(query.query)) {
    ++terms;
    const std::size_t length = support::unicode::scalar_count(term);
    if (length >= kMinFtsTermChars) {
      add_phrase(f.match.long_terms, fts_phrase(term));
      f.long_words.emplace_back(term);
      f.common_term = terms == 1 && length == kMinFtsTermChars;
      continue;
    }
    // As LIKE reads the term: one or two characters (never more, as an
    // invalid byte counts one scalar value above), else a LIKE it stays.
    const std::vector<std::uint32_t> chars = like_chars(term);
    if (short_index && !chars.empty() && chars.size() < kMinFtsTermChars) {
      // The tokenizer reads the phrase as LIKE reads the term (short_terms.h).
      add_phrase(f.match.short_terms, fts_phrase(term));
      f.common_term = terms == 1 && chars.size() == 1;
    } else {
      std::string pattern = "%";
      pattern += like_pattern(term);
      pattern += '%';
      f.short_patterns.push_back(std::move(pattern));
      f.common_term = false;
    }
  }
  if (terms > 1) f.common_term = false;
  if (include_content_type && query.content_type) f.content_type = std::string(history::model::to_text(*query.content_type));
  if (include_source && query.source_id && !query.source_id->empty()) f.source_id = *query.source_id;
  if (query.since) f.since = support::rfc3339::format_stored(*query.since);
  return f;
}

QueryConditions conditions(const Filter& f, MatchJoin join) {
  QueryConditions out;
  if (f.favorites) out.conditions.emplace_back("c.favorited_at IS NOT NULL");
  add_match_conditions(f.match, join, "c.rowid", out);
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

// The number of clips `f` selects. With no condition but the terms, the
// full-text table answers alone: it holds one row per clip.
Result<std::uint64_t> count_clips(sqlite::Connection& conn, const Filter& f) {
  // The whole history: one row per clip in the full-text table.
  if (!f.has_terms() && f.only_terms()) return full_text_rows(conn);
  if (f.has_terms() && f.only_terms()) {
    if (f.short_patterns.empty()) return match_count(conn, f.match);
    QueryConditions parts;
    add_match_conditions(f.match, MatchJoin::Lookup, "f.id", parts);
    for (const std::string& pattern : f.short_patterns) {
      parts.conditions.emplace_back(kShortTermAlone);
      for (int column = 0; column < 3; ++column) parts.params.emplace_back(pattern);
    }
    return count_of(conn, "SELECT COUNT(*) FROM clips_fts_content f" + where_clause(parts.conditions), parts.params);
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

// The number of matches from which walking the order index and asking the
// full-text index about each entry beats keeping the matches aside (see
// choose_join): past it the matches are counted, not read.
std::uint64_t probe_threshold(std::uint64_t clips, std::uint64_t wanted) {
  const double all = static_cast<double>(std::max<std::uint64_t>(clips, 1));
  return static_cast<std::uint64_t>(
      std::sqrt(static_cast<double>(wanted) * all * (kProbePerEntry - kWalkPerEntry) / kKeepPerMatch));
}

Result<std::uint64_t> clip_count_estimate(sqlite::Connection& conn) {
  // The largest rowid: one index step, and never below the number of clips.
  return count_of(conn, "SELECT COALESCE(MAX(rowid), 0) FROM clips", {});
}

// The page of the order index's entries (all clips, newest first) whose rowid
// is in `matched` (ascending): the walk of MatchJoin::Walk over matches read
// once, then each listed clip fetched by its rowid.
Result<std::vector<history::model::ClipSummary>> walk_matches(sqlite::Connection& conn,
                                                              const std::vector<std::int64_t>& matched,
                                                              std::int64_t offset, std::uint32_t page_size) {
  auto walk = conn.prepare("SELECT c.rowid FROM clips c INDEXED BY idx_clips_order ORDER BY c.sort_at DESC, c.id DESC");
  if (!walk) return std::unexpected(walk.error());
  std::vector<std::int64_t> listed;
  std::int64_t skipped = 0;
  std::size_t met = 0;
  // Stepped by hand: the walk stops once the page is full.
  while (listed.size() < page_size && met < matched.size()) {
    auto step = walk->step();
    if (!step) return std::unexpected(step.error());
    if (*step == sqlite::Step::Done) break;
    auto rowid = walk->column_int64(0);
    if (!rowid) return std::unexpected(rowid.error());
    if (!std::binary_search(matched.begin(), matched.end(), *rowid)) continue;
    ++met;
    if (skipped < offset) {
      ++skipped;
    } else {
      listed.push_back(*rowid);
    }
  }
  auto fetch = conn.prepare(fmt::format("SELECT {} FROM clips c WHERE c.rowid = ?", kSummaryColumns));
  if (!fetch) return std::unexpected(fetch.error());
  std::vector<history::model::ClipSummary> items;
  for (const std::int64_t rowid : listed) {
    if (auto r = fetch->reset(); !r) return std::unexpected(r.error());
    if (auto bound = fetch->bind_int64(1, rowid); !bound) return std::unexpected(bound.error());
    auto one = sqlite::read_first_row(*fetch, summary_from_row);
    if (!one) return std::unexpected(one.error());
    if (*one) items.push_back(std::move(**one));
  }
  return items;
}

// From this many clips (the largest rowid) on, the long terms' MATCH is read
// in slices at once where there are readers. Below, the whole read takes a
// few milliseconds, about what a busy machine makes a woken thread wait.
constexpr std::uint64_t kSlicedFrom = 200'000;

// Every clip the terms of `f` select (its MATCHes, at most `clips`), their
// rowids ascending, each MATCH read in one statement that keeps them: the
// long terms through their covering trigrams where their characters are
// surely the tokenizer's, else as their phrases (in slices on `readers`
// where given and the history is large); the short terms as their MATCH of
// the short-term index; both met by their common rowids.
Result<std::vector<std::int64_t>> all_matches(sqlite::Connection& conn, const Filter& f, std::uint64_t clips,
                                              MatchReaders* readers) {
  const auto most = static_cast<std::size_t>(clips);
  std::optional<std::vector<std::int64_t>> found;
  if (f.match.long_terms) {
    const std::optional<CoveredTerms> covered = cover_terms(f.long_words);
    const std::string& expression = covered ? covered->expression : *f.match.long_terms;
    const std::span<const std::vector<CoverTrigram>> terms =
        covered ? std::span<const std::vector<CoverTrigram>>(covered->terms) : std::span<const std::vector<CoverTrigram>>();
    auto rowids = readers != nullptr && clips >= kSlicedFrom
                      ? readers->kept_rowids(conn, "clips_fts", expression, terms, static_cast<std::int64_t>(clips), most)
                      : kept_rowids(conn, "clips_fts", expression, terms, most);
    if (!rowids) return std::unexpected(rowids.error());
    found = std::move(*rowids);
  }
  if (f.match.short_terms) {
    auto rowids = kept_rowids(conn, "clips_short", *f.match.short_terms, {}, most);
    if (!rowids) return std::unexpected(rowids.error());
    if (!found) return rowids;
    std::vector<std::int64_t> both;
    std::set_intersection(found->begin(), found->end(), rowids->begin(), rowids->end(), std::back_inserter(both));
    found = std::move(both);
  }
  return std::move(found).value_or(std::vector<std::int64_t>{});
}

HistoryPage make_page(std::vector<history::model::ClipSummary> items, const HistoryQuery& query, std::uint64_t total) {
  HistoryPage page;
  page.items = std::move(items);
  page.page = query.page;
  page.page_size = query.page_size;
  page.total = total;
  const std::uint64_t pages = (total + query.page_size - 1) / query.page_size;
  page.total_pages = static_cast<std::uint32_t>(std::min<std::uint64_t>(pages, std::numeric_limits<std::uint32_t>::max()));
  return page;
}

}  // namespace

Result<HistoryPage> query_history(sqlite::Connection& conn, const HistoryQuery& query, bool short_index,
                                  std::optional<MatchJoin> forced, bool long_check, MatchReaders* readers) {
  const Filter f = make_filter(query, true, true, short_index);
  const std::int64_t offset = (std::int64_t{query.page} - 1) * query.page_size;
  const std::uint64_t wanted = static_cast<std::uint64_t>(offset) + query.page_size;
  std::optional<std::uint64_t> clips;
  // With the terms' MATCHes as the only condition, the matches are read
  // once and kept (without the long-term check, only when few enough): their
  // number is the total, and a walk of the order index checks them without
  // a second MATCH. A single trigram or character is counted at once: most
  // clips hold the commonest ones.
  std::optional<std::vector<std::int64_t>> matched;
  std::optional<std::uint64_t> read_total;
  if (f.match && f.only_terms() && f.short_patterns.empty() && !f.common_term) {
    auto estimate = clip_count_estimate(conn);
    if (!estimate) return std::unexpected(estimate.error());
    clips = *estimate;
    if (long_check) {
      auto rowids = all_matches(conn, f, *clips, readers);
      if (!rowids) return std::unexpected(rowids.error());
      read_total = rowids->size();
      matched = std::move(*rowids);
    } else {
      auto read = match_rowids(conn, f.match, probe_threshold(*clips, wanted));
      if (!read) return std::unexpected(read.error());
      matched = std::move(read->rowids);
      read_total = read->count;
    }
  }
  auto total = read_total ? Result<std::uint64_t>(*read_total) : count_clips(conn, f);
  if (!total) return std::unexpected(total.error());

  const std::string_view order = query.favorites_only ? "c.favorited_at" : "c.sort_at";
  const std::string_view order_index = query.favorites_only ? "idx_clips_starred_order" : "idx_clips_order";
  std::string from = "clips c";
  MatchJoin join = MatchJoin::Lookup;
  if (f.match) {
    // The count of matches is cheap (the full-text index alone) and says how
    // the page is best read.
    std::uint64_t matches = *total;
    if (!f.only_terms() || !f.short_patterns.empty()) {
      auto counted = match_count(conn, f.match);
      if (!counted) return std::unexpected(counted.error());
      matches = *counted;
    }
    if (!clips) {
      auto estimate = clip_count_estimate(conn);
      if (!estimate) return std::unexpected(estimate.error());
      clips = *estimate;
    }
    join = forced.value_or(choose_join(matches, *clips, wanted));
    // With every match in hand the walk checks each entry in memory: it
    // beats asking the full-text index about each.
    if (!forced && matched && join == MatchJoin::Probe) join = MatchJoin::Walk;
    if (join == MatchJoin::Walk && matched) {
      auto items = walk_matches(conn, *matched, offset, query.page_size);
      if (!items) return std::unexpected(items.error());
      return make_page(std::move(*items), query, *total);
    }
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
  return make_page(std::move(*items), query, *total);
}

namespace {

// The distinct (source_id, source_name) pairs whose id or name is LIKE
// `pattern`, newest last use first, at most 20: the source list of facets.
// The pairs are found by skipping through the source index, one seek per
// distinct id and one per distinct name of it, each value kept in its stored
// type, instead of grouping every clip; each pair's newest use is one more
// seek. Pairs with the same newest use come in (id, name) order, as the
// grouped statement's stable sort leaves them.
constexpr std::string_view kSourceListSql =
    "WITH RECURSIVE "
    "ids(id) AS ("
    " SELECT (SELECT source_id FROM clips WHERE source_id IS NOT NULL ORDER BY source_id LIMIT 1)"
    " UNION ALL"
    " SELECT (SELECT source_id FROM clips WHERE source_id > ids.id ORDER BY source_id LIMIT 1)"
    " FROM ids WHERE ids.id IS NOT NULL), "
    "pairs(id, name) AS ("
    " SELECT id, (SELECT source_name FROM clips WHERE source_id = ids.id AND source_name IS NOT NULL"
    " ORDER BY source_name LIMIT 1) FROM ids WHERE ids.id IS NOT NULL"
    " UNION ALL"
    " SELECT id, (SELECT source_name FROM clips WHERE source_id = pairs.id AND source_name > pairs.name"
    " ORDER BY source_name LIMIT 1) FROM pairs WHERE pairs.name IS NOT NULL) "
    "SELECT p.id, p.name,"
    " (SELECT MAX(last_used_at) FROM clips WHERE source_id = p.id AND source_name = p.name) AS newest "
    "FROM pairs p WHERE p.name IS NOT NULL AND (p.name LIKE ?1 ESCAPE '\\' OR p.id LIKE ?1 ESCAPE '\\') "
    "ORDER BY newest DESC, p.id, p.name LIMIT 20";

Result<std::vector<HistorySourceOption>> matching_sources(sqlite::Connection& conn, const std::string& pattern) {
  auto stmt = conn.prepare(kSourceListSql);
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = stmt->bind_text(1, std::string_view(pattern)); !bound) return std::unexpected(bound.error());
  return sqlite::read_rows(*stmt, [](const sqlite::Statement& row) -> Result<HistorySourceOption> {
    auto id = row.column_text(0);
    if (!id) return std::unexpected(id.error());
    auto name = row.column_text(1);
    if (!name) return std::unexpected(name.error());
    return HistorySourceOption{std::move(*id), std::move(*name), false};
  });
}

// Clips per type, with no condition. The whole table's count is the
// full-text table's row count, and the index entries of every type but text
// are counted, text is then the difference: text is the commonest type by
// far, and its entries are the ones left unread.
Result<std::map<std::string, std::uint64_t>> count_types(sqlite::Connection& conn) {
  auto all = full_text_rows(conn);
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

// Facets while searching, in one pass over the clips the terms select: the
// type counts narrow by the source filter and the availability by the type
// filter, so both come from counts grouped by (type, source) under the
// conditions they share (terms, favourites, since). Whether a group meets a
// filter is asked of SQL, so values compare as the statements compare them.
Result<void> facets_of_matches(sqlite::Connection& conn, const HistoryQuery& query, bool short_index,
                               bool long_check, MatchReaders* readers, HistoryFacets& facets) {
  const Filter common = make_filter(query, false, false, short_index);
  const Filter types = make_filter(query, false, true, short_index);
  const Filter availability = make_filter(query, true, false, short_index);
  // The terms alone, read once (as a page reads them): the matches' types
  // and sources then come from the indexes, not from a lookup of each match
  // behind the full-text index (seconds for a common word at a million).
  if (long_check && common.match && common.only_terms() && common.short_patterns.empty()) {
    auto clips = clip_count_estimate(conn);
    if (!clips) return std::unexpected(clips.error());
    auto matched = all_matches(conn, common, *clips, readers);
    if (!matched) return std::unexpected(matched.error());
    return facets_of_rowids(conn, *matched, *clips, FacetFilters{types.source_id, availability.content_type}, facets);
  }
  QueryConditions c = conditions(common, MatchJoin::Lookup);
  std::string source_test = "1";
  std::string type_test = "1";
  std::vector<QueryParam> params;
  if (types.source_id) {
    source_test = std::string(kSourceCondition);
    params.emplace_back(*types.source_id);
  }
  if (availability.content_type) {
    type_test = "c.content_type = ?";
    params.emplace_back(*availability.content_type);
  }
  params.insert(params.end(), c.params.begin(), c.params.end());
  auto stmt = conn.prepare(fmt::format(
      "SELECT c.content_type, c.source_id, COUNT(*), {}, {} FROM clips c{} GROUP BY c.content_type, c.source_id",
      source_test, type_test, where_clause(c.conditions)));
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = bind_params(*stmt, params); !bound) return std::unexpected(bound.error());
  std::set<std::string> seen;
  auto walked = sqlite::for_each_row(*stmt, [&](const sqlite::Statement& row) -> Result<void> {
    auto type = row.column_text(0);
    if (!type) return std::unexpected(type.error());
    auto source = row.column_optional_text(1);
    if (!source) return std::unexpected(source.error());
    auto count = row.column_uint64(2);
    if (!count) return std::unexpected(count.error());
    // NULL when the source filter meets a NULL source: not counted.
    if (!row.column_is_null(3)) {
      auto counted = row.column_bool(3);
      if (!counted) return std::unexpected(counted.error());
      if (*counted) {
        facets.type_counts[*type] += *count;
        facets.type_total += *count;
      }
    }
    auto typed = row.column_bool(4);
    if (!typed) return std::unexpected(typed.error());
    if (*typed && *source) seen.insert(std::move(**source));
    return {};
  });
  if (!walked) return std::unexpected(walked.error());
  for (HistorySourceOption& source : facets.sources) source.available = seen.contains(source.id);
  return {};
}

}  // namespace

Result<HistoryFacets> history_facets(sqlite::Connection& conn, const HistoryQuery& query,
                                     std::string_view source_query, bool short_index, bool long_check,
                                     MatchReaders* readers) {
  HistoryFacets facets;
  const std::string pattern = "%" + like_pattern(support::unicode::trim_white_space(source_query)) + "%";
  auto sources = matching_sources(conn, pattern);
  if (!sources) return std::unexpected(sources.error());
  facets.sources = std::move(*sources);

  if (make_filter(query, false, false, short_index).has_terms()) {
    if (auto done = facets_of_matches(conn, query, short_index, long_check, readers, facets); !done) {
      return std::unexpected(done.error());
    }
    return facets;
  }

  const Filter types = make_filter(query, false, true, short_index);
  if (types.only_terms()) {
    auto counted = count_types(conn);
    if (!counted) return std::unexpected(counted.error());
    facets.type_counts = std::move(*counted);
    for (const auto& [type, n] : facets.type_counts) facets.type_total += n;
  } else {
    if (auto counted = count_types_where(conn, conditions(types, MatchJoin::Lookup), facets); !counted) {
      return std::unexpected(counted.error());
    }
  }
  if (facets.sources.empty()) return facets;

  // Without terms each source is one index seek that stops at its first clip.
  const Filter f = make_filter(query, true, false, short_index);
  QueryConditions c = conditions(f, MatchJoin::Lookup);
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
