// The read side of the history browser and of retention: pages, facets, the
// page of one clip and the retention candidates. Every value is bound; the
// only generated SQL text is a where clause made of the fixed condition
// texts of query_conditions. The statements here need no added index and no
// full-text invariant; where both hold (search_support.h), pages and facets
// take the plans of history_plans.cpp, which answer the same.
#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

#include "storage/database/database.h"
#include "storage/database/history_plans.h"
#include "storage/database/query_conditions.h"
#include "storage/database/rows.h"
#include "storage/sqlite/connection.h"
#include "storage/sqlite/statement.h"
#include "support/rfc3339.h"
#include "support/unicode.h"

namespace jorvabel::storage::database {
namespace {

using history::model::ClipSummary;
using history::model::HistoryFacets;
using history::model::HistoryPage;
using history::model::HistoryQuery;
using history::model::HistorySourceOption;

constexpr std::uint32_t kMaxPage = 1'000'000;
constexpr std::uint32_t kMaxPageSize = 100;
constexpr std::size_t kMaxQueryChars = 256;

// Runs a statement whose single row holds one count.
error::Result<std::uint64_t> count_rows(sqlite::Connection& conn, const std::string& where,
                                        std::span<const QueryParam> params) {
  auto stmt = conn.prepare(fmt::format("SELECT COUNT(*) FROM clips c{}", where));
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = bind_params(*stmt, params); !bound) return std::unexpected(bound.error());
  return sqlite::read_one_row(*stmt, [](const sqlite::Statement& row) { return row.column_uint64(0); });
}

// Appends the first column of every row as text to `ids`.
error::Result<void> collect_ids(sqlite::Statement& stmt, std::vector<std::string>& ids) {
  return sqlite::for_each_row(stmt, [&](const sqlite::Statement& row) -> error::Result<void> {
    auto id = row.column_text(0);
    if (!id) return std::unexpected(id.error());
    ids.push_back(std::move(*id));
    return {};
  });
}

// The first eight bytes of `text` from `from` on, as a big-endian number,
// zero past the end: numbers compare as the bytes do (zero is the least byte,
// so a shorter text never follows a longer one it begins).
std::uint64_t prefix_key(const std::string& text, std::size_t from) {
  std::uint64_t key = 0;
  for (std::size_t i = from; i < from + 8; ++i) {
    key = (key << 8) | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  }
  return key;
}

// `ids` in ascending byte order (SQLite's order of text), each once. Sorted
// by their first sixteen bytes held beside them, so most comparisons never
// leave the key array; the whole texts decide only between equal keys. Ids
// that share long prefixes (time-ordered ids) would otherwise cost a
// comparison of two scattered strings each.
std::vector<std::string> sorted_unique(std::vector<std::string> ids) {
  struct Key {
    std::uint64_t high;
    std::uint64_t low;
    std::size_t index;
  };
  std::vector<Key> keys;
  keys.reserve(ids.size());
  for (std::size_t i = 0; i < ids.size(); ++i) keys.push_back({prefix_key(ids[i], 0), prefix_key(ids[i], 8), i});
  std::sort(keys.begin(), keys.end(), [&ids](const Key& a, const Key& b) {
    if (a.high != b.high) return a.high < b.high;
    if (a.low != b.low) return a.low < b.low;
    return ids[a.index] < ids[b.index];
  });
  std::vector<std::string> out;
  out.reserve(ids.size());
  const Key* previous = nullptr;
  for (const Key& key : keys) {
    const bool same_key = previous && previous->high == key.high && previous->low == key.low;
    if (same_key && out.back() == ids[key.index]) continue;
    out.push_back(std::move(ids[key.index]));
    previous = &key;
  }
  return out;
}

}  // namespace

error::Result<HistoryPage> Database::query_history(const HistoryQuery& query) {
  if (query.page < 1 || query.page > kMaxPage || query.page_size < 1 || query.page_size > kMaxPageSize) {
    return std::unexpected(
        error::AppError::validation("page must be positive and page_size must be between 1 and 100"));
  }
  if (support::unicode::scalar_count(query.query) > kMaxQueryChars) {
    return std::unexpected(error::AppError::validation("search query exceeds 256 characters"));
  }
  auto conn = lock_connection();
  if (!conn) return std::unexpected(conn.error());
  if (search_.plans == SearchPlans::Indexed) {
    return plans::query_history(**conn, query, search_.short_terms, std::nullopt, search_.long_terms, readers_.get());
  }

  const QueryConditions filter = query_conditions(query, true, true);
  const std::string where = where_clause(filter.conditions);

  auto total = count_rows(**conn, where, filter.params);
  if (!total) return std::unexpected(total.error());

  // The range checks above bound this by 99,999,900.
  const std::int64_t offset = (std::int64_t{query.page} - 1) * query.page_size;
  const std::string_view order = query.favorites_only ? "c.favorited_at" : "c.sort_at";
  auto stmt = (*conn)->prepare(fmt::format(
      "SELECT {}\n"
      "             FROM clips c{}\n"
      "             ORDER BY {} DESC, c.id DESC LIMIT ? OFFSET ?",
      kSummaryColumns, where, order));
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = bind_params(*stmt, filter.params); !bound) return std::unexpected(bound.error());
  const int next = static_cast<int>(filter.params.size()) + 1;
  if (auto bound = stmt->bind_int64(next, query.page_size); !bound) return std::unexpected(bound.error());
  if (auto bound = stmt->bind_int64(next + 1, offset); !bound) return std::unexpected(bound.error());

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

error::Result<HistoryFacets> Database::history_facets(const HistoryQuery& query, std::string_view source_query) {
  // One hold of the connection for all statements, so counts and the source
  // list describe the same state of the store.
  auto conn = lock_connection();
  if (!conn) return std::unexpected(conn.error());
  if (search_.plans == SearchPlans::Indexed) return plans::history_facets(**conn, query, source_query, search_.short_terms,
                                                                   search_.long_terms, readers_.get());

  HistoryFacets facets;
  if (auto counted = count_types_where(**conn, query_conditions(query, false, true), facets); !counted) {
    return std::unexpected(counted.error());
  }

  {
    auto stmt = (*conn)->prepare(
        "SELECT source_id, source_name FROM clips\n"
        "             WHERE source_id IS NOT NULL AND source_name IS NOT NULL\n"
        "               AND (source_name LIKE ?1 ESCAPE '\\' OR source_id LIKE ?1 ESCAPE '\\')\n"
        "             GROUP BY source_id, source_name ORDER BY MAX(last_used_at) DESC LIMIT 20");
    if (!stmt) return std::unexpected(stmt.error());
    const std::string pattern = "%" + like_pattern(support::unicode::trim_white_space(source_query)) + "%";
    if (auto bound = stmt->bind_text(1, std::string_view(pattern)); !bound) return std::unexpected(bound.error());
    auto listed = sqlite::for_each_row(*stmt, [&](const sqlite::Statement& row) -> error::Result<void> {
      auto id = row.column_text(0);
      if (!id) return std::unexpected(id.error());
      auto name = row.column_text(1);
      if (!name) return std::unexpected(name.error());
      facets.sources.push_back(HistorySourceOption{std::move(*id), std::move(*name), false});
      return {};
    });
    if (!listed) return std::unexpected(listed.error());
  }

  QueryConditions filter = query_conditions(query, true, false);
  filter.conditions.emplace_back(kSourceCondition);
  const std::string where = where_clause(filter.conditions);
  filter.params.emplace_back(std::string());
  for (HistorySourceOption& source : facets.sources) {
    filter.params.back() = source.id;
    auto count = count_rows(**conn, where, filter.params);
    if (!count) return std::unexpected(count.error());
    source.available = *count != 0;
  }
  return facets;
}

error::Result<std::uint32_t> Database::clip_page(std::string_view id, std::uint32_t page_size) {
  if (page_size < 1 || page_size > kMaxPageSize) {
    return std::unexpected(error::AppError::validation("page_size must be between 1 and 100"));
  }
  auto conn = lock_connection();
  if (!conn) return std::unexpected(conn.error());
  auto stmt = (*conn)->prepare(
      "SELECT (SELECT COUNT(*) FROM clips c WHERE (c.sort_at, c.id) > (target.sort_at, target.id)) / ?2 + 1 "
      "FROM clips target WHERE target.id = ?1");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = stmt->bind_text(1, id); !bound) return std::unexpected(bound.error());
  if (auto bound = stmt->bind_int64(2, page_size); !bound) return std::unexpected(bound.error());
  auto page = sqlite::read_first_row(*stmt, [](const sqlite::Statement& row) { return row.column_uint64(0); });
  if (!page) return std::unexpected(page.error());
  if (!*page) return std::unexpected(error::AppError::not_found());
  if (**page > std::numeric_limits<std::uint32_t>::max()) {
    return std::unexpected(error::AppError::storage(fmt::format("page number {} out of range", **page)));
  }
  return static_cast<std::uint32_t>(**page);
}

error::Result<std::vector<std::string>> Database::cleanup_candidate_ids(
    std::optional<support::rfc3339::Timestamp> cutoff, std::optional<std::uint32_t> keep) {
  auto conn = lock_connection();
  if (!conn) return std::unexpected(conn.error());
  // Collected as they come, then sorted: the answer comes in ascending text
  // order, each clip once. (A sort of the whole list costs far less than
  // keeping a tree ordered row by row; retention can list every clip.) With
  // both rules the clips too old are read only among the newest `keep`: every
  // other non-favourite is beyond the limit and listed already, so no clip is
  // read twice and the age rule reads `keep` rows instead of every old clip.
  std::vector<std::string> ids;
  if (keep) {
    auto stmt = (*conn)->prepare(
        "SELECT id FROM clips WHERE favorited_at IS NULL ORDER BY sort_at DESC, id DESC LIMIT -1 OFFSET ?1");
    if (!stmt) return std::unexpected(stmt.error());
    if (auto bound = stmt->bind_int64(1, *keep); !bound) return std::unexpected(bound.error());
    if (auto done = collect_ids(*stmt, ids); !done) return std::unexpected(done.error());
  }
  if (cutoff) {
    auto stmt = (*conn)->prepare(
        keep ? "SELECT id FROM (SELECT id, last_used_at FROM clips WHERE favorited_at IS NULL "
               "ORDER BY sort_at DESC, id DESC LIMIT ?2) WHERE last_used_at < ?1"
             : "SELECT id FROM clips WHERE favorited_at IS NULL AND last_used_at < ?1");
    if (!stmt) return std::unexpected(stmt.error());
    if (auto bound = stmt->bind_text(1, std::string_view(support::rfc3339::format_stored(*cutoff))); !bound) {
      return std::unexpected(bound.error());
    }
    if (keep) {
      if (auto bound = stmt->bind_int64(2, *keep); !bound) return std::unexpected(bound.error());
    }
    if (auto done = collect_ids(*stmt, ids); !done) return std::unexpected(done.error());
  }
  return sorted_unique(std::move(ids));
}

}  // namespace jorvabel::storage::database
