/*
 * Turns the full-text expressions of a query into SQL conditions, a count or a list of rowids.
 * Matches::parts is the common source: it pairs each set expression with its table, and the other
 * functions build their SQL from those pairs. With a single MATCH, counting is left to SQLite;
 * with two, for_each_match steps both cursors side by side and reports the rowids they share.
 * match_rowids uses the same walk for either case and falls back to counting once its cap is
 * passed.
 */
#include "storage/database/term_matches.h"

#include <algorithm>

#include <fmt/format.h>

#include "storage/sqlite/connection.h"
#include "storage/sqlite/statement.h"

namespace jorvabel::storage::database::plans {
namespace {

using error::Result;

// The rowids one MATCH selects, ascending (FTS5's own order).
Result<sqlite::Statement> match_cursor(sqlite::Connection& conn, std::string_view table, const std::string& expression) {
  // A table name cannot be a bound parameter, so it is formatted in; the expression is bound. The
  // ascending order is what the merge in for_each_match relies on.
  auto stmt = conn.prepare(fmt::format("SELECT rowid FROM {} WHERE {} MATCH ?1 ORDER BY rowid", table, table));
  if (!stmt) return std::unexpected(stmt.error());
  if (auto bound = stmt->bind_text(1, std::string_view(expression)); !bound) return std::unexpected(bound.error());
  return std::move(*stmt);
}

// The next rowid of `cursor`, or none at its end.
Result<std::optional<std::int64_t>> next_rowid(sqlite::Statement& cursor) {
  auto step = cursor.step();
  if (!step) return std::unexpected(step.error());
  if (*step == sqlite::Step::Done) return std::optional<std::int64_t>{};
  auto rowid = cursor.column_int64(0);
  if (!rowid) return std::unexpected(rowid.error());
  return std::optional<std::int64_t>(*rowid);
}

// Calls `on_rowid(rowid)` for each rowid every MATCH of `m` selects, in
// ascending order, while it answers true: with two MATCHes, a merge of their
// two ascending lists (each read once, nothing kept).
template <class OnRowid>
Result<void> for_each_match(sqlite::Connection& conn, const Matches& m, OnRowid&& on_rowid) {
  // At least one MATCH must be set, because the largest head is taken below without a check for an
  // empty list.
  const auto parts = m.parts();
  std::vector<sqlite::Statement> cursors;
  for (const auto& [table, expression] : parts) {
    auto cursor = match_cursor(conn, table, expression);
    if (!cursor) return std::unexpected(cursor.error());
    cursors.push_back(std::move(*cursor));
  }
  std::vector<std::int64_t> heads;
  for (auto& cursor : cursors) {
    auto head = next_rowid(cursor);
    if (!head) return std::unexpected(head.error());
    // One list without rows means nothing is shared, so the walk ends with success and no calls.
    if (!*head) return {};
    heads.push_back(**head);
  }
  while (true) {
    // No shared rowid can be below the largest head, so the cursors behind it are moved up. For
    // lists 2, 5, 9 and 5, 7, 9 the heads 2 and 5 move to 5 and 5, which is reported; then 9 and 5
    // move to 9 and 9.
    const std::int64_t high = *std::max_element(heads.begin(), heads.end());
    bool all = true;
    for (std::size_t i = 0; i < cursors.size(); ++i) {
      while (heads[i] < high) {
        auto head = next_rowid(cursors[i]);
        if (!head) return std::unexpected(head.error());
        if (!*head) return {};
        heads[i] = **head;
      }
      all = all && heads[i] == high;
    }
    // A cursor jumped past high, so its new head becomes the next round's maximum.
    if (!all) continue;
    if (!on_rowid(high)) return {};
    // Moving one cursor is enough: the other is now behind the new maximum and catches up in the
    // next round.
    auto head = next_rowid(cursors[0]);
    if (!head) return std::unexpected(head.error());
    if (!*head) return {};
    heads[0] = **head;
  }
}

}  // namespace

std::vector<std::pair<std::string_view, std::string>> Matches::parts() const {
  std::vector<std::pair<std::string_view, std::string>> out;
  if (long_terms) out.emplace_back("clips_fts", *long_terms);
  if (short_terms) out.emplace_back("clips_short", *short_terms);
  return out;
}

void add_match_conditions(const Matches& m, MatchJoin join, std::string_view rowid, QueryConditions& out) {
  // parts() returns fresh copies, so the expression can be moved out below without touching `m`.
  for (auto& [table, expression] : m.parts()) {
    switch (join) {
      case MatchJoin::Lookup:
        out.conditions.push_back(fmt::format("{} IN (SELECT rowid FROM {} WHERE {} MATCH ?)", rowid, table, table));
        break;
      case MatchJoin::Walk:
        // The unary plus keeps SQLite from using the rowid for a lookup, so the subquery only
        // filters rows reached another way.
        out.conditions.push_back(fmt::format("+{} IN (SELECT rowid FROM {} WHERE {} MATCH ?)", rowid, table, table));
        break;
      case MatchJoin::Probe:
        out.conditions.push_back(
            fmt::format("EXISTS (SELECT 1 FROM {} WHERE {} MATCH ? AND {}.rowid = {})", table, table, table, rowid));
        break;
    }
    // Pushed in the same pass as its condition, so the parameters stay in the order of the `?`
    // marks.
    out.params.emplace_back(std::move(expression));
  }
}

Result<std::uint64_t> match_count(sqlite::Connection& conn, const Matches& m) {
  const auto parts = m.parts();
  if (parts.size() == 1) {
    const auto& [table, expression] = parts.front();
    auto stmt = conn.prepare(fmt::format("SELECT COUNT(*) FROM {} WHERE {} MATCH ?1", table, table));
    if (!stmt) return std::unexpected(stmt.error());
    if (auto bound = stmt->bind_text(1, std::string_view(expression)); !bound) return std::unexpected(bound.error());
    return sqlite::read_one_row(*stmt, [](const sqlite::Statement& row) { return row.column_uint64(0); });
  }
  std::uint64_t n = 0;
  auto walked = for_each_match(conn, m, [&](std::int64_t) {
    ++n;
    return true;
  });
  if (!walked) return std::unexpected(walked.error());
  return n;
}

Result<MatchRead> match_rowids(sqlite::Connection& conn, const Matches& m, std::uint64_t cap) {
  const bool single = m.parts().size() == 1;
  // With a cap of 0 no rowid would be kept, and the count from the last kept rowid further down
  // needs one.
  if (single && cap == 0) {
    auto n = match_count(conn, m);
    if (!n) return std::unexpected(n.error());
    return MatchRead{*n, std::nullopt};
  }
  std::vector<std::int64_t> rowids;
  bool over = false;
  std::uint64_t beyond = 0;
  auto walked = for_each_match(conn, m, [&](std::int64_t rowid) {
    if (rowids.size() < cap) {
      rowids.push_back(rowid);
      return true;
    }
    over = true;
    // One MATCH counts the rest by itself (below); the merge of two counts
    // on as it goes.
    if (single) return false;
    ++beyond;
    return true;
  });
  if (!walked) return std::unexpected(walked.error());
  // Exactly `cap` matches still return the list; only one more sets `over`.
  if (!over) {
    const std::uint64_t n = rowids.size();
    return MatchRead{n, std::move(rowids)};
  }
  if (!single) return MatchRead{cap + beyond, std::nullopt};
  const auto parts = m.parts();
  const auto& [table, expression] = parts.front();
  // Counts from the last kept rowid, not from the one that stopped the walk, so that one is
  // included. With cap 3 and matches 2, 4, 6, 8, 10 the walk stops at 8, the rows above 6 number
  // 2, and the total is 3 + 2 = 5.
  auto rest = conn.prepare(fmt::format("SELECT COUNT(*) FROM {} WHERE {} MATCH ?1 AND rowid > ?2", table, table));
  if (!rest) return std::unexpected(rest.error());
  if (auto bound = rest->bind_text(1, std::string_view(expression)); !bound) return std::unexpected(bound.error());
  if (auto bound = rest->bind_int64(2, rowids.back()); !bound) return std::unexpected(bound.error());
  auto n = sqlite::read_one_row(*rest, [](const sqlite::Statement& row) { return row.column_uint64(0); });
  if (!n) return std::unexpected(n.error());
  return MatchRead{rowids.size() + *n, std::nullopt};
}

}  // namespace jorvabel::storage::database::plans
