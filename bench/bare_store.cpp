/*
 * Builds the history statements and runs them straight on SQLite. A Where gathers condition texts
 * and their values in step; the functions that make SQL insert its clause, and the functions that
 * run it bind its values first and their own after them, so both sides must keep the same order.
 * Rows are read in full, but only counts, ids and totals are kept. A capture opens its own
 * transaction and therefore needs a connection that is not already in one.
 */
#include "bare_store.h"

#include <fmt/format.h>

#include "history/model/content_type.h"
#include "storage/sqlite/connection.h"

namespace jorvabel::bench::bare {
namespace {

// Condition texts of storage::database::query_conditions.
constexpr std::string_view kFavourites = "c.favorited_at IS NOT NULL";
// Has three placeholders, so Where::short_term must add three values. The ESCAPE character is a
// single backslash in SQL, the one like_param writes.
constexpr std::string_view kShortTerm =
    "c.id IN (SELECT clip_id FROM clips_fts WHERE plain_text LIKE ? ESCAPE '\\' OR preview LIKE ? ESCAPE '\\' OR "
    "source_name LIKE ? ESCAPE '\\')";
constexpr std::string_view kLongTerm = "c.id IN (SELECT clip_id FROM clips_fts WHERE clips_fts MATCH ?)";
constexpr std::string_view kContentType = "c.content_type = ?";
constexpr std::string_view kSource = "c.source_id = ?";
constexpr std::string_view kSince = "c.last_used_at >= ?";

// Capture statements of capture_clip.
constexpr std::string_view kRefreshClip =
    "UPDATE clips SET last_used_at = ?1, sort_at = ?1, source_id = ?2, source_name = ?3 WHERE id = ?4";
// ?7 fills created_at, last_used_at and sort_at, so a new clip starts with all three equal, and
// ten values fill twelve columns.
constexpr std::string_view kInsertClip =
    "INSERT INTO clips (id, content_type, plain_text, preview, source_id, source_name, created_at, last_used_at, "
    "sort_at, content_hash, byte_size, metadata_json)\n"
    "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?7, ?7, ?8, ?9, ?10)";
constexpr std::string_view kInsertFlavor =
    "INSERT INTO clip_flavors (clip_id, format, inline_data, byte_size) VALUES (?1, ?2, ?3, ?4)";
constexpr std::string_view kInsertFts =
    "INSERT INTO clips_fts (clip_id, plain_text, preview, source_name) VALUES (?1, ?2, ?3, ?4)";

// What migrations::inspect reads and prepares on a current database.
constexpr std::string_view kOpenProbes[] = {
    "SELECT id, content_type, plain_text, preview, source_id, source_name, created_at, last_used_at, sort_at, "
    "favorited_at, content_hash, byte_size, metadata_json FROM clips LIMIT 0",
    "SELECT clip_id, format, inline_data, blob_path, byte_size FROM clip_flavors LIMIT 0",
    "SELECT clip_id, plain_text, preview, source_name FROM clips_fts WHERE clips_fts MATCH 'compatibility' LIMIT 0",
    "SELECT key, value_json FROM settings LIMIT 0",
};

// Reads every column of the current row the way a caller that uses them
// must: text through its pointer and length, integers as such. (These are
// calls into SQLite, so the compiler cannot drop them.)
void touch_row(sqlite3_stmt* stmt) {
  // NULL, floating-point and blob columns are only asked for their type. The text call comes
  // before the byte count, so the length is that of the UTF-8 text.
  const int columns = sqlite3_column_count(stmt);
  for (int i = 0; i < columns; ++i) {
    switch (sqlite3_column_type(stmt, i)) {
      case SQLITE_INTEGER: sqlite3_column_int64(stmt, i); break;
      case SQLITE_TEXT:
        sqlite3_column_text(stmt, i);
        sqlite3_column_bytes(stmt, i);
        break;
      default: break;
    }
  }
}

// Quotes make the whole term one FTS phrase, so words such as OR or a star in it are searched as
// text and not read as operators. A quote inside is doubled: a"b becomes "a""b".
std::string fts_phrase(std::string_view term) {
  std::string phrase = "\"";
  for (const char ch : term) {
    if (ch == '"') phrase += '"';
    phrase += ch;
  }
  return phrase + "\"";
}

// A missing value becomes SQL NULL, while a present but empty one stays empty text.
void bind_optional(BareStatement& stmt, int index, const std::optional<std::string>& value) {
  if (value) stmt.bind(index, std::string_view(*value));
  else stmt.bind_null(index);
}

}  // namespace

// ?1 appears twice and is bound once. The grouping gives one row for each pair of id and name, the
// most recently used first.
const std::string_view kSourceListSql =
    "SELECT source_id, source_name FROM clips\n"
    "             WHERE source_id IS NOT NULL AND source_name IS NOT NULL\n"
    "               AND (source_name LIKE ?1 ESCAPE '\\' OR source_id LIKE ?1 ESCAPE '\\')\n"
    "             GROUP BY source_id, source_name ORDER BY MAX(last_used_at) DESC LIMIT 20";
// Counts the clips that sort before the target and divides as integers: with pages of 10, 19 clips
// ahead give page 2 and 20 give page 3. Comparing (sort_at, id) settles equal times by id, the
// same order as page_sql without favourites.
const std::string_view kClipPageSql =
    "SELECT (SELECT COUNT(*) FROM clips c WHERE (c.sort_at, c.id) > (target.sort_at, target.id)) / ?2 + 1 "
    "FROM clips target WHERE target.id = ?1";
const std::string_view kCleanupByAgeSql = "SELECT id FROM clips WHERE favorited_at IS NULL AND last_used_at < ?1";
// SQLite takes OFFSET only after a LIMIT, and -1 means no limit: with ?1 = 100 the newest 100
// clips that are not favourites are skipped and the rest returned.
const std::string_view kCleanupBeyondKeepSql =
    "SELECT id FROM clips WHERE favorited_at IS NULL ORDER BY sort_at DESC, id DESC LIMIT -1 OFFSET ?1";
const std::string_view kRefreshFtsSql = "UPDATE clips_fts SET source_name = ?1 WHERE clip_id = ?2";
const std::string_view kFindByHashSql =
    "SELECT id, rowid FROM clips WHERE content_hash = ?1 ORDER BY created_at DESC LIMIT 1";

// Escaping makes the wildcards match themselves: 5%_a becomes %5\%\_a%. The pattern works only in
// a LIKE that names the backslash as its ESCAPE character.
std::string like_param(std::string_view term) {
  std::string out = "%";
  for (const char ch : term) {
    if (ch == '\\' || ch == '%' || ch == '_') out += '\\';
    out += ch;
  }
  return out + "%";
}

Where& Where::favourites() {
  conditions.emplace_back(kFavourites);
  return *this;
}

Where& Where::long_term(std::string_view term) {
  conditions.emplace_back(kLongTerm);
  params.emplace_back(fts_phrase(term));
  return *this;
}

Where& Where::short_term(std::string_view term) {
  conditions.emplace_back(kShortTerm);
  // One copy of the pattern for each LIKE in kShortTerm; the placeholders are unnumbered, so a
  // missing copy would shift every later value.
  for (int column = 0; column < 3; ++column) params.emplace_back(like_param(term));
  return *this;
}

Where& Where::content_type(std::string_view type) {
  conditions.emplace_back(kContentType);
  params.emplace_back(std::string(type));
  return *this;
}

Where& Where::source(std::string_view source_id) {
  conditions.emplace_back(kSource);
  params.emplace_back(std::string(source_id));
  return *this;
}

Where& Where::since(std::string_view stored_time) {
  conditions.emplace_back(kSince);
  params.emplace_back(std::string(stored_time));
  return *this;
}

// Only the fixed condition texts enter the SQL; the values stay in `params`, in the order in which
// the conditions were added.
std::string Where::clause() const {
  if (conditions.empty()) return {};
  std::string out = " WHERE ";
  for (std::size_t i = 0; i < conditions.size(); ++i) {
    if (i > 0) out += " AND ";
    out += conditions[i];
  }
  return out;
}

std::string count_sql(const Where& where) { return fmt::format("SELECT COUNT(*) FROM clips c{}", where.clause()); }

// `favourites_only` changes only the sort column; the caller must also add favourites() to `where`
// to filter. The id settles equal times, so that rows don't move between pages.
std::string page_sql(const Where& where, bool favourites_only) {
  return fmt::format(
      "SELECT c.id, c.content_type, c.preview, c.source_id, c.source_name, c.created_at, c.byte_size, "
      "c.metadata_json, c.last_used_at, c.favorited_at IS NOT NULL\n"
      "             FROM clips c{}\n"
      "             ORDER BY {} DESC, c.id DESC LIMIT ? OFFSET ?",
      where.clause(), favourites_only ? "c.favorited_at" : "c.sort_at");
}

std::string type_counts_sql(const Where& where) {
  return fmt::format("SELECT content_type, COUNT(*) FROM clips c{} GROUP BY content_type", where.clause());
}

// `total` counts all matches, while `rows` counts those on the requested page, so an offset past
// the end gives a total with no rows and an empty first_id.
PageResult query_history(BareConnection& db, const Where& where, bool favourites_only, std::int64_t page_size,
                         std::int64_t offset) {
  PageResult result;
  {
    BareStatement count = db.prepare(count_sql(where));
    count.bind_all(where.params);
    if (count.step()) result.total = static_cast<std::uint64_t>(sqlite3_column_int64(count.get(), 0));
  }
  BareStatement page = db.prepare(page_sql(where, favourites_only));
  page.bind_all(where.params);
  // LIMIT and OFFSET follow the filter's values: a single short term uses 1 to 3, so they take 4
  // and 5.
  const int next = static_cast<int>(where.params.size()) + 1;
  page.bind(next, page_size);
  page.bind(next + 1, offset);
  while (page.step()) {
    // Copied at once, because SQLite's pointer holds only until the next step.
    if (result.rows == 0) result.first_id = reinterpret_cast<const char*>(sqlite3_column_text(page.get(), 0));
    touch_row(page.get());
    ++result.rows;
  }
  return result;
}

FacetsResult history_facets(BareConnection& db, const Where& type_where, std::string_view source_query,
                            const Where& availability_where) {
  FacetsResult result;
  {
    BareStatement types = db.prepare(type_counts_sql(type_where));
    types.bind_all(type_where.params);
    while (types.step()) {
      touch_row(types.get());
      result.type_total += static_cast<std::uint64_t>(sqlite3_column_int64(types.get(), 1));
    }
  }
  std::vector<std::string> sources;
  {
    BareStatement list = db.prepare(kSourceListSql);
    list.bind(1, std::string_view(like_param(source_query)));
    while (list.step()) {
      touch_row(list.get());
      sources.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(list.get(), 0)));
    }
  }
  result.sources = sources.size();
  // Works on a copy, so the caller's filter is unchanged. source() appends the condition and a
  // last value that the loop replaces for each source, which lets one SQL text serve them all.
  Where availability = availability_where;
  availability.source("");
  const std::string sql = count_sql(availability);
  for (const std::string& source : sources) {
    availability.params.back() = source;
    BareStatement count = db.prepare(sql);
    count.bind_all(availability.params);
    if (count.step() && sqlite3_column_int64(count.get(), 0) != 0) ++result.available;
  }
  return result;
}

std::optional<std::uint64_t> clip_page(BareConnection& db, std::string_view id, std::int64_t page_size) {
  BareStatement stmt = db.prepare(kClipPageSql);
  stmt.bind(1, id);
  stmt.bind(2, page_size);
  // An unknown id leaves the target without a row, so the statement ends at once.
  if (!stmt.step()) return std::nullopt;
  return static_cast<std::uint64_t>(sqlite3_column_int64(stmt.get(), 0));
}

// Each limit is optional and runs its own statement; with neither given, no SQL runs and the
// answer is 0.
std::uint64_t cleanup_candidates(BareConnection& db, std::optional<std::string_view> cutoff,
                                 std::optional<std::int64_t> keep) {
  std::uint64_t rows = 0;
  if (cutoff) {
    BareStatement stmt = db.prepare(kCleanupByAgeSql);
    stmt.bind(1, *cutoff);
    for (; stmt.step(); ++rows) touch_row(stmt.get());
  }
  if (keep) {
    BareStatement stmt = db.prepare(kCleanupBeyondKeepSql);
    stmt.bind(1, *keep);
    for (; stmt.step(); ++rows) touch_row(stmt.get());
  }
  return rows;
}

sqlite3* open(const std::string& path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path.c_str(), &db, storage::sqlite::kStoreOpenFlags, nullptr) != SQLITE_OK) {
    die(fmt::format("open {}: {}", path, sqlite3_errmsg(db)));
  }
  auto run = [db](std::string_view sql) {
    BareStatement stmt(db, sql);
    while (stmt.step()) touch_row(stmt.get());
  };
  run("PRAGMA foreign_keys = ON");
  run("PRAGMA user_version");
  run("SELECT 1 FROM sqlite_schema WHERE type = 'table' AND name = 'db_meta'");
  run("SELECT value FROM db_meta WHERE key = 'min_compatible_version'");
  // Preparing is enough here: SQLite resolves the table and column names at that point, so a
  // schema that lacks one ends the run. Each statement is finalized before the next.
  for (const std::string_view probe : kOpenProbes) BareStatement prepared(db, probe);
  run("PRAGMA journal_mode = WAL");
  return db;
}

bool capture(BareConnection& db, const history::model::NewClip& clip, const std::string& new_id,
             const std::string& stored_time, const std::string& metadata_json) {
  std::optional<std::string> source_id, source_name;
  if (clip.source_app) {
    source_id = clip.source_app->id;
    source_name = clip.source_app->name;
  }
  // A deferred transaction takes no lock until it is used, so the look-up below starts as a reader
  // and the first write asks for the write lock. Both ways out must commit.
  db.exec("BEGIN DEFERRED");
  std::optional<std::string> existing;
  {
    BareStatement find = db.prepare(kFindByHashSql);
    find.bind(1, std::string_view(clip.content_hash));
    if (find.step()) existing = reinterpret_cast<const char*>(sqlite3_column_text(find.get(), 0));
  }
  if (existing) {
    // The new capture's source replaces the stored one even when it has none, in which case both
    // source columns become NULL. The same name goes to the full-text row, so that searches by
    // source agree with the clip.
    BareStatement refresh = db.prepare(kRefreshClip);
    refresh.bind(1, std::string_view(stored_time));
    bind_optional(refresh, 2, source_id);
    bind_optional(refresh, 3, source_name);
    refresh.bind(4, std::string_view(*existing));
    refresh.step();
    BareStatement fts = db.prepare(kRefreshFtsSql);
    bind_optional(fts, 1, source_name);
    fts.bind(2, std::string_view(*existing));
    fts.step();
    db.exec("COMMIT");
    return false;
  }
  std::int64_t byte_size = 0;
  // The clip's size is the sum over its flavors: 5 and 7 bytes give 12. A clip without flavors
  // gets 0.
  for (const auto& flavor : clip.flavors) byte_size += static_cast<std::int64_t>(flavor.data.size());
  {
    // The clip's row goes in before the flavor and full-text rows that carry its id.
    BareStatement insert = db.prepare(kInsertClip);
    insert.bind(1, std::string_view(new_id));
    insert.bind(2, history::model::to_text(clip.content_type));
    bind_optional(insert, 3, clip.plain_text);
    insert.bind(4, std::string_view(clip.preview));
    bind_optional(insert, 5, source_id);
    bind_optional(insert, 6, source_name);
    insert.bind(7, std::string_view(stored_time));
    insert.bind(8, std::string_view(clip.content_hash));
    insert.bind(9, byte_size);
    insert.bind(10, std::string_view(metadata_json));
    insert.step();
  }
  {
    BareStatement flavor_insert = db.prepare(kInsertFlavor);
    for (const auto& flavor : clip.flavors) {
      // SQLite refuses new bindings on a statement that has been stepped and not reset. On the
      // first pass the reset does nothing. All four values are bound again each time, so none
      // carries over from the previous flavor.
      flavor_insert.reset();
      flavor_insert.bind(1, std::string_view(new_id));
      flavor_insert.bind(2, std::string_view(flavor.format));
      flavor_insert.bind_blob(3, flavor.data);
      flavor_insert.bind(4, static_cast<std::int64_t>(flavor.data.size()));
      flavor_insert.step();
    }
  }
  {
    BareStatement fts = db.prepare(kInsertFts);
    fts.bind(1, std::string_view(new_id));
    bind_optional(fts, 2, clip.plain_text);
    fts.bind(3, std::string_view(clip.preview));
    bind_optional(fts, 4, source_name);
    fts.step();
  }
  db.exec("COMMIT");
  return true;
}

}  // namespace jorvabel::bench::bare
