// Every write to clips, clip_flavors and clips_fts. There are no triggers:
// each writer keeps the full-text table in step itself, in the same
// transaction as its change to clips. Each takes the write lock as it
// begins ("BEGIN IMMEDIATE"): the background build writes from a connection
// of its own, and a transaction that read before it wrote could not go on
// once the build had committed.
#include <sqlite3.h>

#include <algorithm>
#include <string>
#include <utility>

#include "history/model/json.h"
#include "storage/database/database.h"
#include "storage/database/search_support.h"
#include "storage/sqlite/bind.h"
#include "storage/sqlite/statement.h"
#include "storage/sqlite/transaction.h"
#include "support/rfc3339.h"
#include "support/uuid.h"

namespace jorvabel::storage::database {
namespace {

using sqlite::execute;
using sqlite::Transaction;

struct StoredClip {
  std::string id;
  std::int64_t rowid;
};

// Finds the clip a capture refreshes: the newest with the same hash.
error::Result<std::optional<StoredClip>> find_by_hash(sqlite::Connection& conn, const std::string& hash) {
  auto stmt = conn.prepare("SELECT id, rowid FROM clips WHERE content_hash = ?1 ORDER BY created_at DESC LIMIT 1");
  if (!stmt) return std::unexpected(stmt.error());
  if (auto r = stmt->bind_text(1, std::string_view(hash)); !r) return std::unexpected(r.error());
  return sqlite::read_first_row(*stmt, [](const sqlite::Statement& row) -> error::Result<StoredClip> {
    auto id = row.column_text(0);
    if (!id) return std::unexpected(id.error());
    auto rowid = row.column_int64(1);
    if (!rowid) return std::unexpected(rowid.error());
    return StoredClip{std::move(*id), *rowid};
  });
}

// Removes rows from the short-term index, with the values read from their
// stored full-text rows (the indexed ones; c1, c2, c3 are plain_text,
// preview, source_name): run before those rows change. Followed by the
// rowid condition; rows above the short-term watermark were never indexed
// and must not be removed.
constexpr std::string_view kUnindexShortTerms =
    "INSERT INTO clips_short(clips_short, rowid, c1, c2, c3) "
    "SELECT 'delete', id, c1, c2, c3 FROM clips_fts_content WHERE id ";

// Gives a refreshed clip's full-text row (and its short-term index entry) the
// new source name. Under the full-text invariant a row that holds that name
// already is left as it is: rewriting it would tokenize the whole row twice
// for nothing. Otherwise the row is found by clip_id.
error::Result<void> refresh_source(sqlite::Connection& conn, const SearchSupport& search, std::int64_t rowid,
                                   const std::string& id, const std::optional<std::string>& source_name) {
  const std::optional<std::string> name = search_copy(source_name);
  if (!search.aligned) {
    return execute(conn, "UPDATE clips_fts SET source_name = ?1 WHERE clip_id = ?2", name, id);
  }
  auto changed = conn.prepare("SELECT c3 IS NOT ?1 FROM clips_fts_content WHERE id = ?2");
  if (!changed) return std::unexpected(changed.error());
  if (auto r = sqlite::bind_all(*changed, name, rowid); !r) return r;
  auto differs = sqlite::read_first_row(*changed, [](const sqlite::Statement& row) { return row.column_bool(0); });
  if (!differs) return std::unexpected(differs.error());
  if (!differs->value_or(true)) return {};
  const bool short_indexed = search.short_indexed(rowid);
  if (short_indexed) {
    if (auto r = execute(conn, std::string(kUnindexShortTerms) + "= ?1", rowid); !r) return r;
  }
  if (auto r = execute(conn, "UPDATE clips_fts SET source_name = ?1 WHERE rowid = ?2", name, rowid); !r) return r;
  if (!short_indexed) return {};
  return execute(conn, "INSERT INTO clips_short(rowid, c1, c2, c3) SELECT id, c1, c2, c3 FROM clips_fts_content WHERE id = ?1",
                 rowid);
}

// Under the full-text invariant (search_support.h) a clip's full-text row is
// addressed by the clip's rowid, which the full-text index finds at once;
// otherwise by clip_id, which FTS5 cannot index (a scan of the whole table).
error::Result<std::string> capture_in(sqlite::Connection& conn, const SearchSupport& search,
                                      const history::model::NewClip& clip) {
  auto tx = Transaction::begin(conn, Transaction::Mode::Immediate);
  if (!tx) return std::unexpected(tx.error());
  // The capture's own time, not now: a clip keeps the moment it was copied.
  const std::string at = support::rfc3339::format_stored(clip.captured_at);
  std::optional<std::string> source_id, source_name;
  if (clip.source_app) {
    source_id = clip.source_app->id;
    source_name = clip.source_app->name;
  }

  auto existing = find_by_hash(conn, clip.content_hash);
  if (!existing) return std::unexpected(existing.error());
  if (*existing) {
    const std::string& id = (*existing)->id;
    if (auto r = execute(conn,
                         "UPDATE clips SET last_used_at = ?1, sort_at = ?1, source_id = ?2, source_name = ?3 "
                         "WHERE id = ?4",
                         at, source_id, source_name, id);
        !r)
      return std::unexpected(r.error());
    if (auto r = refresh_source(conn, search, (*existing)->rowid, id, source_name); !r)
      return std::unexpected(r.error());
    if (auto r = tx->commit(); !r) return std::unexpected(r.error());
    return id;
  }

  std::string id = support::uuid::new_v7();
  std::int64_t byte_size = 0;
  for (const auto& flavor : clip.flavors) byte_size += static_cast<std::int64_t>(flavor.data.size());
  const std::string metadata_json = history::model::to_json(clip.metadata);
  if (auto r = execute(conn,
                       "INSERT INTO clips (id, content_type, plain_text, preview, source_id, source_name, "
                       "created_at, last_used_at, sort_at, content_hash, byte_size, metadata_json)\n"
                       "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?7, ?8, ?9, ?10)",
                       id, history::model::to_text(clip.content_type), clip.plain_text, clip.preview, source_id,
                       source_name, at, clip.content_hash, byte_size, metadata_json);
      !r)
    return std::unexpected(r.error());
  const std::int64_t rowid = sqlite3_last_insert_rowid(conn.handle());
  auto insert_flavor = conn.prepare("INSERT INTO clip_flavors (clip_id, format, inline_data, byte_size) VALUES (?1, ?2, ?3, ?4)");
  if (!insert_flavor) return std::unexpected(insert_flavor.error());
  for (const auto& flavor : clip.flavors) {
    if (auto r = insert_flavor->reset(); !r) return std::unexpected(r.error());
    if (auto r = sqlite::bind_all(*insert_flavor, id, flavor.format, flavor.data,
                                  static_cast<std::int64_t>(flavor.data.size()));
        !r)
      return std::unexpected(r.error());
    if (auto r = insert_flavor->run(); !r) return std::unexpected(r.error());
  }
  auto indexed = search.aligned
                     ? execute(conn,
                               "INSERT INTO clips_fts (rowid, clip_id, plain_text, preview, source_name) "
                               "VALUES (?1, ?2, ?3, ?4, ?5)",
                               rowid, id, search_copy(clip.plain_text), search_copy(clip.preview),
                               search_copy(source_name))
                     : execute(conn,
                               "INSERT INTO clips_fts (clip_id, plain_text, preview, source_name) VALUES (?1, ?2, ?3, ?4)",
                               id, search_copy(clip.plain_text), search_copy(clip.preview), search_copy(source_name));
  if (!indexed) return std::unexpected(indexed.error());
  // A new clip's rowid is above every row the build has indexed, unless the
  // rows above it were deleted since: then it is below the watermark.
  if (search.short_indexed(rowid)) {
    if (auto r = execute(conn, "INSERT INTO clips_short(rowid, c1, c2, c3) VALUES (?1, ?2, ?3, ?4)",
                         rowid, search_copy(clip.plain_text), search_copy(clip.preview), search_copy(source_name));
        !r)
      return std::unexpected(r.error());
  }
  if (auto r = tx->commit(); !r) return std::unexpected(r.error());
  return id;
}

// "?,?,...,?" with `n` placeholders: the only SQL text built at run time.
std::string placeholders(std::size_t n) {
  std::string out;
  out.reserve(n * 2);
  for (std::size_t i = 0; i < n; ++i) {
    if (i > 0) out += ',';
    out += '?';
  }
  return out;
}

// Runs `before` + one placeholder per id + `after` with the ids bound in order
// (and `last`, where given, after them); answers the rows changed.
error::Result<std::uint64_t> delete_in(sqlite::Connection& conn, std::string_view before,
                                       std::span<const std::string> ids, std::string_view after,
                                       std::optional<std::int64_t> last = std::nullopt) {
  auto stmt = conn.prepare(std::string(before) + placeholders(ids.size()) + std::string(after));
  if (!stmt) return std::unexpected(stmt.error());
  for (std::size_t i = 0; i < ids.size(); ++i) {
    if (auto r = stmt->bind_text(static_cast<int>(i + 1), std::string_view(ids[i])); !r)
      return std::unexpected(r.error());
  }
  if (last) {
    if (auto r = stmt->bind_int64(static_cast<int>(ids.size() + 1), *last); !r) return std::unexpected(r.error());
  }
  if (auto r = stmt->run(); !r) return std::unexpected(r.error());
  return static_cast<std::uint64_t>(conn.changes());
}

}  // namespace

error::Result<std::string> Database::capture_clip(const history::model::NewClip& clip) {
  auto conn = lock_connection();
  if (!conn) return std::unexpected(conn.error());
  return capture_in(**conn, search_, clip);
}

error::Result<bool> Database::touch_clip(std::string_view id, bool move_to_top) {
  // Taken before the lock: the time of the use, not of getting the lock.
  const std::string now = support::rfc3339::format_stored(clock_());
  auto conn = lock_connection();
  if (!conn) return std::unexpected(conn.error());
  if (auto r = execute(**conn,
                       "UPDATE clips SET last_used_at = ?1, sort_at = CASE WHEN ?3 THEN ?1 ELSE sort_at END "
                       "WHERE id = ?2",
                       now, id, move_to_top);
      !r)
    return std::unexpected(r.error());
  return (*conn)->changes() > 0;
}

error::Result<void> Database::set_favorite(std::string_view id, bool favorite) {
  const std::string now = support::rfc3339::format_stored(clock_());
  auto conn = lock_connection();
  if (!conn) return std::unexpected(conn.error());
  if (auto r = execute(**conn,
                       "UPDATE clips SET favorited_at = CASE WHEN ?2 THEN COALESCE(favorited_at, ?3) ELSE NULL END "
                       "WHERE id = ?1",
                       id, favorite, now);
      !r)
    return r;
  if ((*conn)->changes() == 0) return std::unexpected(error::AppError::not_found());
  return {};
}

error::Result<void> Database::delete_clip(std::string_view id) {
  auto conn = lock_connection();
  if (!conn) return std::unexpected(conn.error());
  auto tx = Transaction::begin(**conn, Transaction::Mode::Immediate);
  if (!tx) return std::unexpected(tx.error());
  if (search_.aligned) {
    // The full-text row goes first, found by the clip's rowid while the clip
    // row still exists; no clip, no row deleted.
    if (search_.short_through) {
      if (auto r = execute(**conn,
                           std::string(kUnindexShortTerms) + "= (SELECT rowid FROM clips WHERE id = ?1) AND id <= ?2",
                           id, *search_.short_through);
          !r)
        return r;
    }
    if (auto r = execute(**conn, "DELETE FROM clips_fts WHERE rowid = (SELECT rowid FROM clips WHERE id = ?1)", id); !r)
      return r;
  }
  if (auto r = execute(**conn, "DELETE FROM clips WHERE id = ?1", id); !r) return r;
  if ((*conn)->changes() == 0) {
    (void)tx->rollback();
    return std::unexpected(error::AppError::not_found());
  }
  if (!search_.aligned) {
    if (auto r = execute(**conn, "DELETE FROM clips_fts WHERE clip_id = ?1", id); !r) return r;
  }
  return tx->commit();
}

error::Result<std::uint64_t> Database::delete_clip_ids(std::span<const std::string> ids) {
  if (ids.empty()) return 0;
  auto conn = lock_connection();
  if (!conn) return std::unexpected(conn.error());
  sqlite::Connection& c = **conn;
  // One statement may hold at most SQLite's host-parameter limit (one is
  // kept for the short-term watermark); longer lists go in chunks, all inside
  // the one transaction so the deletion stays all-or-nothing.
  const auto limit =
      static_cast<std::size_t>(std::max(1, sqlite3_limit(c.handle(), SQLITE_LIMIT_VARIABLE_NUMBER, -1) - 1));
  auto tx = Transaction::begin(c, Transaction::Mode::Immediate);
  if (!tx) return std::unexpected(tx.error());
  std::uint64_t deleted = 0;
  for (std::size_t start = 0; start < ids.size(); start += limit) {
    const auto chunk = ids.subspan(start, std::min(limit, ids.size() - start));
    if (search_.short_through) {
      if (auto r = delete_in(c, std::string(kUnindexShortTerms) + "IN (SELECT rowid FROM clips WHERE id IN (", chunk,
                             ")) AND id <= ?", *search_.short_through);
          !r)
        return std::unexpected(r.error());
    }
    const std::string_view fts_delete = search_.aligned
                                            ? "DELETE FROM clips_fts WHERE rowid IN (SELECT rowid FROM clips WHERE id IN ("
                                            : "DELETE FROM clips_fts WHERE clip_id IN (";
    if (auto r = delete_in(c, fts_delete, chunk, search_.aligned ? "))" : ")"); !r)
      return std::unexpected(r.error());
    auto n = delete_in(c, "DELETE FROM clips WHERE id IN (", chunk, ")");
    if (!n) return std::unexpected(n.error());
    deleted += *n;
  }
  if (auto r = tx->commit(); !r) return std::unexpected(r.error());
  return deleted;
}

error::Result<std::uint64_t> Database::clear() {
  auto conn = lock_connection();
  if (!conn) return std::unexpected(conn.error());
  auto tx = Transaction::begin(**conn, Transaction::Mode::Immediate);
  if (!tx) return std::unexpected(tx.error());
  const std::string_view fts_delete =
      search_.aligned
          ? "DELETE FROM clips_fts WHERE rowid IN (SELECT rowid FROM clips WHERE favorited_at IS NULL)"
          : "DELETE FROM clips_fts WHERE clip_id IN (SELECT id FROM clips WHERE favorited_at IS NULL)";
  if (auto r = execute(**conn, fts_delete); !r) return std::unexpected(r.error());
  if (auto r = execute(**conn, "DELETE FROM clips WHERE favorited_at IS NULL"); !r) return std::unexpected(r.error());
  const auto deleted = static_cast<std::uint64_t>((*conn)->changes());
  // Most rows go: the index is made again from the favourites left, which
  // costs less than removing every other row's values one by one. It then
  // holds every row, however far the build had filled it.
  if (search_.short_through) {
    if (auto r = execute(**conn, "INSERT INTO clips_short(clips_short) VALUES ('rebuild')"); !r)
      return std::unexpected(r.error());
  }
  if (auto r = tx->commit(); !r) return std::unexpected(r.error());
  if (search_.short_through) {
    search_.short_through = kAllRows;
    search_.short_terms = search_.plans == SearchPlans::Indexed;
  }
  return deleted;
}

}  // namespace jorvabel::storage::database
