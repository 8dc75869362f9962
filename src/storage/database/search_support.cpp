#include "storage/database/search_support.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <functional>

#include <fmt/format.h>

#include "storage/database/long_terms.h"
#include "storage/database/short_terms.h"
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

// Every character and pair of characters of each clip's three search
// columns (short_terms.h), over the full-text table's stored rows, so the
// text is not kept twice: c1, c2, c3 are plain_text, preview and source_name
// there (kContentProbe), id the rowid. (FTS5 cannot rebuild from clips_fts
// itself, another FTS5 table.) detail=none keeps only which rows hold a
// token; columnsize=0 keeps no per-row sizes, which nothing here reads.
constexpr std::string_view kShortTermsTable =
    "CREATE VIRTUAL TABLE clips_short USING fts5(c1, c2, c3, content='clips_fts_content', content_rowid='id', "
    "detail=none, columnsize=0, tokenize='short_terms')";
constexpr std::string_view kShortTermsProbe = "SELECT rowid FROM clips_short WHERE clips_short MATCH 'a' LIMIT 0";
constexpr std::string_view kShortTermsPresent =
    "SELECT COUNT(*) FROM sqlite_schema WHERE type = 'table' AND name = 'clips_short'";

// The number of rows an FTS5 table indexes, as FTS5 keeps it: the first
// number (an SQLite varint) of its averages record, row 1 of `data_table`;
// 0 before the first row.
Result<std::uint64_t> indexed_rows(sqlite::Connection& conn, std::string_view data_table) {
  auto stmt = conn.prepare(fmt::format("SELECT block FROM {} WHERE id = 1", data_table));
  if (!stmt) return std::unexpected(stmt.error());
  auto block = sqlite::read_first_row(*stmt, [](const sqlite::Statement& row) { return row.column_blob(0); });
  if (!block) return std::unexpected(block.error());
  std::uint64_t n = 0;
  if (!*block) return n;
  for (std::size_t i = 0; i < (*block)->size() && i < 9; ++i) {
    const std::uint8_t byte = (**block)[i];
    if (i == 8) return (n << 8) | byte;
    n = (n << 7) | (byte & 0x7F);
    if ((byte & 0x80) == 0) break;
  }
  return n;
}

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

Result<SearchState> assess_in(sqlite::Connection& conn) {
  SearchState out;
  if (!conn.prepare(kContentProbe)) {
    support::log::warn(kLogTarget, "full-text table has an unknown layout; searching without the added indexes");
    return out;
  }
  const auto tokenizer = register_short_term_tokenizer(conn);
  if (!tokenizer) {
    support::log::warn(kLogTarget, "short-term tokenizer unavailable ({}); short terms are scanned",
                       tokenizer.error().message());
  }
  const auto check = register_long_term_check(conn);
  if (!check) {
    support::log::warn(kLogTarget, "long-term check unavailable ({}); long terms are read whole",
                       check.error().message());
  }
  out.support.long_terms = check.has_value();
  auto present = single_integer(conn, kCountIndexes);
  if (!present) return std::unexpected(present.error());
  auto short_present = single_integer(conn, kShortTermsPresent);
  if (!short_present) return std::unexpected(short_present.error());
  // Preparing a MATCH loads the table and finds its tokenizer: anything
  // else under that name is left alone, and short terms stay LIKE scans.
  const bool short_usable = *short_present != 0 && tokenizer && conn.prepare(kShortTermsProbe);
  const auto short_work = *short_present != 0 ? SearchWork::ShortIndex::Reset : SearchWork::ShortIndex::Create;

  if (*present != static_cast<std::int64_t>(kIndexes.size())) {
    // Until the check the writers address full-text rows by clip_id and
    // leave clips_short alone: an index there misses their writes, so it is
    // filled again afterwards.
    out.work.check = true;
    if (tokenizer && (*short_present == 0 || short_usable)) out.work.short_index = short_work;
    out.support.building = true;
    return out;
  }
  out.support.plans = SearchPlans::Indexed;
  out.support.aligned = true;
  if (short_usable) {
    // Every writer here keeps both tables in step; a program without the
    // short-term index (an older build on the same file) writes the
    // full-text table alone, and what it adds or removes shows in the row
    // counts. The index is then filled again: removing values it never held
    // would corrupt it.
    auto full_text = indexed_rows(conn, "clips_fts_data");
    if (!full_text) return std::unexpected(full_text.error());
    auto short_rows = indexed_rows(conn, "clips_short_data");
    if (!short_rows) return std::unexpected(short_rows.error());
    if (*full_text == *short_rows) {
      out.support.short_through = kAllRows;
      out.support.short_terms = true;
      return out;
    }
    out.work.short_index = short_work;
  } else if (tokenizer && *short_present == 0) {
    out.work.short_index = short_work;
  }
  out.support.building = out.work.any();
  return out;
}

Result<void> in_transaction(sqlite::Connection& conn, const std::function<Result<void>()>& body) {
  auto tx = sqlite::Transaction::begin(conn, sqlite::Transaction::Mode::Immediate);
  if (!tx) return std::unexpected(tx.error());
  if (auto r = body(); !r) return r;
  return tx->commit();
}

}  // namespace

error::Result<std::uint64_t> full_text_rows(sqlite::Connection& conn) { return indexed_rows(conn, "clips_fts_data"); }

SearchState assess_search(sqlite::Connection& conn) {
  auto assessed = assess_in(conn);
  if (assessed) return *assessed;
  support::log::warn(kLogTarget, "could not read the search indexes ({}); searching without them",
                     assessed.error().message());
  return SearchState{};
}

Result<bool> check_invariant(sqlite::Connection& conn) {
  auto tx = sqlite::Transaction::begin(conn, sqlite::Transaction::Mode::Deferred);
  if (!tx) return std::unexpected(tx.error());
  auto holds = invariant_holds(conn);
  if (!holds) return holds;
  if (auto r = tx->commit(); !r) return std::unexpected(r.error());
  return holds;
}

Result<void> realign(sqlite::Connection& conn) {
  return in_transaction(conn, [&] { return rebuild(conn); });
}

std::vector<std::string_view> added_indexes() { return {kIndexes.begin(), kIndexes.end()}; }

std::string_view index_name(std::string_view sql) {
  constexpr std::string_view kBefore = "IF NOT EXISTS ";
  const auto from = sql.find(kBefore);
  if (from == std::string_view::npos) return sql;
  const auto name = sql.substr(from + kBefore.size());
  return name.substr(0, name.find(' '));
}

Result<void> create_index(sqlite::Connection& conn, std::string_view sql) {
  return in_transaction(conn, [&] { return conn.exec(sql); });
}

Result<void> reset_short_terms(sqlite::Connection& conn, bool present) {
  return in_transaction(conn, [&] {
    return present ? conn.exec("INSERT INTO clips_short(clips_short) VALUES ('delete-all')") : conn.exec(kShortTermsTable);
  });
}

Result<ShortSlice> fill_short_slice(sqlite::Connection& conn, std::int64_t after, std::int64_t batch,
                                    std::chrono::milliseconds budget) {
  const auto started = std::chrono::steady_clock::now();
  ShortSlice out{after, 0, false};
  auto tx = sqlite::Transaction::begin(conn, sqlite::Transaction::Mode::Immediate);
  if (!tx) return std::unexpected(tx.error());
  auto upper = conn.prepare("SELECT MAX(id) FROM (SELECT id FROM clips_fts_content WHERE id > ?1 ORDER BY id LIMIT ?2)");
  if (!upper) return std::unexpected(upper.error());
  auto insert = conn.prepare(
      "INSERT INTO clips_short(rowid, c1, c2, c3) SELECT id, c1, c2, c3 FROM clips_fts_content "
      "WHERE id > ?1 AND id <= ?2");
  if (!insert) return std::unexpected(insert.error());
  do {
    if (auto r = upper->reset(); !r) return std::unexpected(r.error());
    if (auto r = sqlite::bind_all(*upper, out.through, batch); !r) return std::unexpected(r.error());
    auto last = sqlite::read_one_row(*upper, [](const sqlite::Statement& row) { return row.column_optional_int64(0); });
    if (!last) return std::unexpected(last.error());
    if (!*last) {
      out.done = true;
      break;
    }
    if (auto r = insert->reset(); !r) return std::unexpected(r.error());
    if (auto r = sqlite::bind_all(*insert, out.through, **last); !r) return std::unexpected(r.error());
    if (auto r = insert->run(); !r) return std::unexpected(r.error());
    out.rows += static_cast<std::uint64_t>(conn.changes());
    out.through = **last;
  } while (std::chrono::steady_clock::now() - started < budget);
  if (auto r = tx->commit(); !r) return std::unexpected(r.error());
  return out;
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
