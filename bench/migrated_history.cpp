/*
 * Builds an old-schema database out of a generated one, lets the store open it twice, and words
 * the timings as a paragraph. The build goes through a bare connection, so the store first meets
 * the file in its old state. The first open is followed through to the end of its background work,
 * and the second is timed only after the first database is released. What the store reports about
 * its full-text check decides whether the run counts: the first open must have checked, the second
 * must not.
 */
#include "migrated_history.h"

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <fmt/format.h>

#include "bare_sqlite.h"
#include "history/model/query.h"
#include "measure.h"
#include "report.h"
#include "storage/backup/backup.h"
#include "storage/database/database.h"
#include "storage/database/lock_file.h"

namespace jorvabel::bench {
namespace {

std::string file_text(const std::string& path) {
  std::ifstream in(path);
  if (!in) die(fmt::format("cannot read {}", path));
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

std::uint64_t count(BareConnection& db, const char* sql) {
  BareStatement stmt = db.prepare(sql);
  if (!stmt.step()) die(fmt::format("no row: {}", sql));
  return static_cast<std::uint64_t>(sqlite3_column_int64(stmt.get(), 0));
}

// Missing files are no error here, so this serves both to clear what an earlier, aborted run left
// behind and to tidy up at the end.
void remove_database(const std::string& path) {
  for (const char* suffix : {"", "-wal", "-shm", "-journal"}) std::filesystem::remove(path + suffix);
  std::filesystem::remove(storage::database::LockFile::path_for(path));
  // The copy of the version-4 file the migration kept.
  std::filesystem::remove_all(storage::backup::backup_directory(path));
}

}  // namespace

std::string measure_migrated_open(const std::string& generated, const std::string& schema_sql, const std::string& out) {
  remove_database(out);
  std::uint64_t clips = 0;
  const auto build_started = std::chrono::steady_clock::now();
  {
    BareConnection db(out);
    db.exec(file_text(schema_sql).c_str());
    db.exec("DELETE FROM clips_fts; DELETE FROM clip_flavors; DELETE FROM clips");
    const std::string attach = fmt::format("ATTACH DATABASE '{}' AS generated", generated);
    // The path is pasted into an SQL string literal, which a quote would end early; the test comes
    // before the statement is run.
    if (generated.find('\'') != std::string::npos) die("the generated history's path holds a quote");
    db.exec(attach.c_str());
    // The order of these statements creates the misalignment. Clips are copied first and every
    // seventh is deleted, and only then is the full-text table filled, without naming rowids. If
    // the copies are numbered from 1, clip 7 goes and clip 8 becomes the seventh full-text row, so
    // the two tables disagree from there on. Flavors are limited to the clips that survived.
    db.exec(
        "BEGIN;"
        "INSERT INTO clips (id, content_type, plain_text, preview, source_id, source_name, created_at, content_hash, "
        "  byte_size, metadata_json) "
        "  SELECT id, content_type, plain_text, preview, source_id, source_name, created_at, content_hash, byte_size, "
        "  metadata_json FROM generated.clips ORDER BY rowid;"
        "DELETE FROM clips WHERE rowid % 7 = 0;"
        "INSERT INTO clip_flavors (clip_id, format, inline_data, blob_path, byte_size) "
        "  SELECT clip_id, format, inline_data, blob_path, byte_size FROM generated.clip_flavors "
        "  WHERE clip_id IN (SELECT id FROM main.clips);"
        "INSERT INTO clips_fts (clip_id, plain_text, preview, source_name) "
        "  SELECT id, plain_text, preview, source_name FROM clips;"
        "COMMIT;");
    db.exec("DETACH DATABASE generated");
    clips = count(db, "SELECT COUNT(*) FROM clips");
  }
  const double build_s = elapsed_ms(build_started) / 1000;

  // The three figures of the first open share this start, so they accumulate: an open of 200 ms, a
  // page query of 50 ms and 3000 ms more of building give 200, 250 and 3250.
  const auto first_started = std::chrono::steady_clock::now();
  auto first = storage::database::Database::open(out);
  if (!first) die(fmt::format("open the version-4 history: {}", first.error().message()));
  const double first_open_ms = elapsed_ms(first_started);
  const auto page = (*first)->query_history(history::model::HistoryQuery{});
  if (!page) die(fmt::format("first page: {}", page.error().message()));
  const double first_page_ms = elapsed_ms(first_started);
  if (!(*first)->wait_for_search_build(std::chrono::hours(2))) die("the background build did not end");
  const double built_ms = elapsed_ms(first_started);
  // Read after the wait, so that it covers the background work, and before the reset below, which
  // gives up the database so that the next open starts afresh.
  const storage::database::SearchSupport support = (*first)->search_support();
  first->reset();
  if (!support.checked) die("the first open of the version-4 history did not check its full-text table");

  const auto second_started = std::chrono::steady_clock::now();
  auto second = storage::database::Database::open(out);
  if (!second) die(fmt::format("second open: {}", second.error().message()));
  const double second_open_ms = elapsed_ms(second_started);
  if ((*second)->search_support().checked) die("the second open checked the full-text table again");
  second->reset();
  remove_database(out);

  return fmt::format(
      "Migrated from version 4: a version-4 history of {} clips (the generated clips and flavors with every seventh "
      "clip deleted, so the clips' rowids have gaps the full-text rows must follow; built in {:.0f} s). "
      "First open {:.0f} ms (migration to the current schema; first page shown {:.0f} ms after the open began; "
      "full-text rowids checked{} and indexes created in the background until {:.0f} ms after it); second open "
      "{:.2f} ms, with no work for the full-text table or the indexes; load average {:.0f}.\n",
      with_commas(clips), build_s, first_open_ms, first_page_ms, support.realigned ? " and realigned" : " and found in step",
      built_ms, second_open_ms, load_average());
}

}  // namespace jorvabel::bench
