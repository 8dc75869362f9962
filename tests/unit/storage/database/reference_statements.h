// The history queries' statements as first written, run verbatim on the
// store's connection: the reference that the store's own plans must answer
// exactly as, on every database. Kept apart from src/ on purpose, so a change
// to the store cannot move the reference with it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>
#include <gtest/gtest.h>

#include "history/model/query.h"
#include "storage/database/query_conditions.h"
#include "storage/sqlite/connection.h"
#include "storage/sqlite/statement.h"
#include "support/rfc3339.h"
#include "support/unicode.h"

namespace jorvabel::storage::database::testing::reference {

// The ids of one page in display order, with the number of matches over all pages. The defaulted
// comparison covers both, so a wrong order fails as well as a wrong total.
struct Page {
  std::vector<std::string> ids;
  std::uint64_t total = 0;
  bool operator==(const Page&) const = default;
};

// Runs one statement and returns its rows as text. An error is recorded as a test failure and ends
// the read, so the caller gets the rows read so far, possibly none.
inline std::vector<std::vector<std::string>> rows(sqlite::Connection& conn, const std::string& sql,
                                                  std::span<const QueryParam> params) {
  std::vector<std::vector<std::string>> out;
  auto stmt = conn.prepare(sql);
  EXPECT_TRUE(stmt.has_value()) << sql << ": " << (stmt ? "" : stmt.error().text());
  if (!stmt) return out;
  EXPECT_TRUE(bind_params(*stmt, params).has_value());
  while (true) {
    auto step = stmt->step();
    EXPECT_TRUE(step.has_value()) << sql << ": " << (step ? "" : step.error().text());
    if (!step || *step == sqlite::Step::Done) return out;
    std::vector<std::string> row;
    for (int i = 0; i < stmt->column_count(); ++i) {
      // NULL is tested first, so that it gets its own marker and is not taken for text or a
      // number.
      if (stmt->column_is_null(i)) {
        row.emplace_back("<null>");
      } else if (auto text = stmt->column_text(i)) {
        row.push_back(*text);
      } else {
        // A column that yields no text is read as an integer and written in decimal; callers turn
        // counts back with std::stoull.
        row.push_back(std::to_string(stmt->column_int64(i).value_or(-1)));
      }
    }
    out.push_back(std::move(row));
  }
}

// Reads the first column of the first row, or gives 0 when there is no row. The column must hold a
// number: an aggregate such as MAX over no rows is NULL, and std::stoull throws on the "<null>"
// marker.
inline std::uint64_t count(sqlite::Connection& conn, const std::string& sql, std::span<const QueryParam> params) {
  auto r = rows(conn, sql, params);
  return r.empty() ? 0 : std::stoull(r[0][0]);
}

inline Page page(sqlite::Connection& conn, const history::model::HistoryQuery& query) {
  const QueryConditions filter = query_conditions(query, true, true);
  const std::string where = where_clause(filter.conditions);
  Page out;
  out.total = count(conn, fmt::format("SELECT COUNT(*) FROM clips c{}", where), filter.params);
  // The total above needs just the filter's values; the list takes the same ones followed by limit
  // and offset, in the order of their placeholders.
  std::vector<QueryParam> params = filter.params;
  params.emplace_back(std::int64_t{query.page_size});
  // Pages count from 1, so page 3 at size 10 skips 20 rows. The widening to 64 bits comes before
  // the subtraction and the product, which keeps both from wrapping.
  params.emplace_back((std::int64_t{query.page} - 1) * query.page_size);
  // Favourites are ordered by star time, everything else by sort_at, and the id settles ties so
  // that page borders are stable.
  const auto found = rows(conn,
                          fmt::format("SELECT c.id, c.content_type, c.preview, c.source_id, c.source_name, "
                                      "c.created_at, c.byte_size, c.metadata_json, c.last_used_at, "
                                      "c.favorited_at IS NOT NULL\n"
                                      "             FROM clips c{}\n"
                                      "             ORDER BY {} DESC, c.id DESC LIMIT ? OFFSET ?",
                                      where, query.favorites_only ? "c.favorited_at" : "c.sort_at"),
                          params);
  for (const auto& row : found) out.ids.push_back(row[0]);
  return out;
}

// Each facet ignores its own filter: type counts leave out the chosen type, and source
// availability leaves out the chosen source. Otherwise picking one value would hide the
// alternatives.
inline history::model::HistoryFacets facets(sqlite::Connection& conn, const history::model::HistoryQuery& query,
                                            std::string_view source_query) {
  history::model::HistoryFacets out;
  {
    const QueryConditions filter = query_conditions(query, false, true);
    for (const auto& row : rows(conn,
                                fmt::format("SELECT content_type, COUNT(*) FROM clips c{} GROUP BY content_type",
                                            where_clause(filter.conditions)),
                                filter.params)) {
      out.type_counts[row[0]] = std::stoull(row[1]);
      out.type_total += std::stoull(row[1]);
    }
  }
  const std::vector<QueryParam> pattern{"%" + like_pattern(support::unicode::trim_white_space(source_query)) + "%"};
  // The list depends on the source text alone, not on the history query. Grouping is by id and
  // name together, so one id stored under two names gives two entries. The most recently used come
  // first.
  for (const auto& row : rows(conn,
                              "SELECT source_id, source_name FROM clips\n"
                              "             WHERE source_id IS NOT NULL AND source_name IS NOT NULL\n"
                              "               AND (source_name LIKE ?1 ESCAPE '\\' OR source_id LIKE ?1 ESCAPE '\\')\n"
                              "             GROUP BY source_id, source_name ORDER BY MAX(last_used_at) DESC LIMIT 20",
                              pattern)) {
    out.sources.push_back({row[0], row[1], false});
  }
  QueryConditions filter = query_conditions(query, true, false);
  filter.conditions.emplace_back("c.source_id = ?");
  // A placeholder value for the source condition just added. Being last, it can be overwritten
  // through back() for each source while the other values stay in place.
  filter.params.emplace_back(std::string());
  for (auto& source : out.sources) {
    filter.params.back() = source.id;
    source.available =
        count(conn, fmt::format("SELECT COUNT(*) FROM clips c{}", where_clause(filter.conditions)), filter.params) != 0;
  }
  return out;
}

// Counts the clips that sort before the target and divides by the page size in whole numbers: 24
// clips before it at size 10 give page 3. An unknown id yields no row and so nullopt. The size
// must be at least 1, since SQLite turns a division by zero into NULL.
inline std::optional<std::uint64_t> clip_page(sqlite::Connection& conn, const std::string& id, std::uint32_t page_size) {
  const std::vector<QueryParam> params{id, std::int64_t{page_size}};
  // The row comparison means a later sort_at, or the same sort_at with a greater id, which matches
  // the descending order of the default list.
  auto r = rows(conn,
                "SELECT (SELECT COUNT(*) FROM clips c WHERE (c.sort_at, c.id) > (target.sort_at, target.id)) / ?2 + 1 "
                "FROM clips target WHERE target.id = ?1",
                params);
  if (r.empty()) return std::nullopt;
  return std::stoull(r[0][0]);
}

inline std::vector<std::string> candidates(sqlite::Connection& conn, std::optional<support::rfc3339::Timestamp> cutoff,
                                           std::optional<std::uint32_t> keep) {
  std::vector<std::string> ids;
  if (cutoff) {
    const std::vector<QueryParam> params{support::rfc3339::format_stored(*cutoff)};
    // The comparison is strict, so a clip last used exactly at the cutoff stays.
    for (const auto& row : rows(conn, "SELECT id FROM clips WHERE favorited_at IS NULL AND last_used_at < ?1", params)) {
      ids.push_back(row[0]);
    }
  }
  if (keep) {
    const std::vector<QueryParam> params{std::int64_t{*keep}};
    // SQLite accepts OFFSET only after LIMIT, and -1 means no limit. Skipping the newest `keep`
    // non-favourites leaves those to remove; with four clips and keep 2, the two oldest.
    for (const auto& row : rows(conn,
                                "SELECT id FROM clips WHERE favorited_at IS NULL ORDER BY sort_at DESC, id DESC "
                                "LIMIT -1 OFFSET ?1",
                                params)) {
      ids.push_back(row[0]);
    }
  }
  std::sort(ids.begin(), ids.end());
  // std::unique drops only neighbouring repeats, so the sort has to come first. It removes the
  // second copy of a clip that both rules found.
  ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
  return ids;
}

}  // namespace jorvabel::storage::database::testing::reference
