#include "storage/database/search_support.h"

#include <algorithm>
#include <array>
#include <cstdint>

#include "storage/migrations/schema.h"
#include "storage/sqlite/bind.h"
#include "storage/sqlite/connection.h"
#include "storage/sqlite/statement.h"
#include "storage/sqlite/transaction.h"
#include "support/log.h"

namespace jorvabel::storage::database {
namespace {

using error::Result;

constexpr std::string_view kLogTarget = "jorvabel_lib::storage::search";

// The indexes the query plans use, each with what it serves. The schema
// version does not change for them: a database without them is still a
// version-10 database, and the schema checks ignore indexes they do not name.
constexpr std::array<std::string_view, 5> kIndexes = {
    // facets: the source list (distinct pairs, newest use of each) and the
    // availability of each source
    "CREATE INDEX IF NOT EXISTS idx_clips_source ON clips(source_id, source_name, last_used_at)",
    // facets: counts per type
    "CREATE INDEX IF NOT EXISTS idx_clips_type ON clips(content_type)",
    // retention: non-favourites by age, and beyond the newest `keep`
    "CREATE INDEX IF NOT EXISTS idx_clips_unstarred_used ON clips(last_used_at) WHERE favorited_at IS NULL",
    "CREATE INDEX IF NOT EXISTS idx_clips_unstarred_order ON clips(sort_at DESC, id DESC) WHERE favorited_at IS NULL",
    // the favourites scope in its own order
    "CREATE INDEX IF NOT EXISTS idx_clips_starred_order ON clips(favorited_at DESC, id DESC) "
    "WHERE favorited_at IS NOT NULL",
};

constexpr std::string_view kCountIndexes =
    "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'index' AND tbl_name = 'clips' AND name IN "
    "('idx_clips_source', 'idx_clips_type', 'idx_clips_unstarred_used', 'idx_clips_unstarred_order', "
    "'idx_clips_starred_order')";

// The plans read the full-text table's stored rows (FTS5's content table) by
// rowid; its layout is FTS5's: id, then c0..c3 for the four columns in order.
constexpr std::string_view kContentProbe = "SELECT id, c0, c1, c2, c3 FROM clips_fts_content LIMIT 0";

Result<std::int64_t> single_integer(sqlite::Connection& conn, std::string_view sql) {
  auto stmt = conn.prepare(sql);
  if (!stmt) return std::unexpected(stmt.error());
  return sqlite::read_one_row(*stmt, [](const sqlite::Statement& row) { return row.column_int64(0); });
}

// True when the full-text invariant holds: as many full-text rows as clips,
// each clip met by the row with its rowid and id, and no NUL in the text.
Result<bool> invariant_holds(sqlite::Connection& conn) {
  auto clips = single_integer(conn, "SELECT COUNT(*) FROM clips");
  if (!clips) return std::unexpected(clips.error());
  auto rows = single_integer(conn, "SELECT COUNT(*) FROM clips_fts_content");
  if (!rows) return std::unexpected(rows.error());
  if (*clips != *rows) return false;
  auto paired = single_integer(conn,
                               "SELECT COUNT(*) FROM clips c JOIN clips_fts_content f ON f.id = c.rowid "
                               "WHERE f.c0 = c.id");
  if (!paired) return std::unexpected(paired.error());
  if (*paired != *clips) return false;
  auto nul = single_integer(conn,
                            "SELECT EXISTS (SELECT 1 FROM clips_fts_content WHERE instr(c1, char(0)) > 0 "
                            "OR instr(c2, char(0)) > 0 OR instr(c3, char(0)) > 0)");
  if (!nul) return std::unexpected(nul.error());
  return *nul == 0;
}

// Builds the full-text table again from clips, each row under its clip's
// rowid, as the migration to version 7 builds it but with the rowids kept.
Result<void> rebuild(sqlite::Connection& conn) {
  if (auto r = conn.exec("DROP TABLE clips_fts"); !r) return r;
  if (auto r = conn.exec(migrations::kClipsFtsTable); !r) return r;
  auto read = conn.prepare("SELECT rowid, id, plain_text, preview, source_name FROM clips");
  if (!read) return std::unexpected(read.error());
  auto insert = conn.prepare(
      "INSERT INTO clips_fts (rowid, clip_id, plain_text, preview, source_name) VALUES (?1, ?2, ?3, ?4, ?5)");
  if (!insert) return std::unexpected(insert.error());
  return sqlite::for_each_row(*read, [&](const sqlite::Statement& row) -> Result<void> {
    auto rowid = row.column_int64(0);
    auto id = row.column_text(1);
    auto plain_text = row.column_optional_text(2);
    auto preview = row.column_text(3);
    auto source_name = row.column_optional_text(4);
    if (!rowid || !id || !plain_text || !preview || !source_name) {
      return std::unexpected(error::AppError::storage("unreadable clip row while rebuilding the full-text table"));
    }
    if (auto r = insert->reset(); !r) return r;
    if (auto r = sqlite::bind_all(*insert, *rowid, *id, search_copy(*plain_text), search_copy(*preview),
                                  search_copy(*source_name));
        !r)
      return r;
    return insert->run();
  });
}

Result<SearchSupport> prepare_in(sqlite::Connection& conn) {
  SearchSupport out;
  if (!conn.prepare(kContentProbe)) {
    support::log::warn(kLogTarget, "full-text table has an unknown layout; searching without the added indexes");
    return out;
  }
  auto present = single_integer(conn, kCountIndexes);
  if (!present) return std::unexpected(present.error());
  if (*present == static_cast<std::int64_t>(kIndexes.size())) {
    out.plans = SearchPlans::Indexed;
    return out;
  }

  auto tx = sqlite::Transaction::begin(conn, sqlite::Transaction::Mode::Immediate);
  if (!tx) return std::unexpected(tx.error());
  auto holds = invariant_holds(conn);
  if (!holds) return std::unexpected(holds.error());
  out.checked = true;
  if (!*holds) {
    if (auto r = rebuild(conn); !r) return std::unexpected(r.error());
    out.realigned = true;
  }
  for (const std::string_view sql : kIndexes) {
    if (auto r = conn.exec(sql); !r) return std::unexpected(r.error());
  }
  if (auto r = tx->commit(); !r) return std::unexpected(r.error());
  if (out.realigned) support::log::info(kLogTarget, "full-text table rebuilt in step with clips");
  out.plans = SearchPlans::Indexed;
  return out;
}

}  // namespace

SearchSupport prepare_search(sqlite::Connection& conn) {
  auto prepared = prepare_in(conn);
  if (prepared) return *prepared;
  support::log::warn(kLogTarget, "could not prepare the search indexes ({}); searching without them",
                     prepared.error().message());
  return SearchSupport{};
}

std::string search_copy(const std::string& text) {
  std::string out(text);
  std::replace(out.begin(), out.end(), '\0', ' ');
  return out;
}

std::optional<std::string> search_copy(const std::optional<std::string>& text) {
  if (!text) return std::nullopt;
  return search_copy(*text);
}

}  // namespace jorvabel::storage::database
