// The program's only access to SQLite: one connection behind a mutex (with,
// for long searches of a large history on disk, read-only connections that
// only work while it is held: match_readers.h) and, for a database on disk,
// the lock file that keeps other processes away for as long as the value
// lives. Shared as std::shared_ptr<Database>, never copied.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"
#include "history/model/clip.h"
#include "history/model/query.h"
#include "storage/database/lock_file.h"
#include "storage/database/match_readers.h"
#include "storage/database/search_build.h"
#include "storage/database/search_support.h"
#include "storage/sqlite/connection.h"
#include "support/rfc3339.h"
#include "support/sync.h"

namespace jorvabel::storage::database {

class Database {
 public:
  // Holds the connection mutex until it is dropped.
  using ConnectionGuard = support::sync::Mutex<sqlite::Connection>::Guard;
  // The time a use or a star is recorded with.
  using Clock = std::function<support::rfc3339::Timestamp()>;

  // Creates missing parent directories, takes "<stem>.db.lock" beside `path`
  // (DatabaseInUse while another open value holds it), opens the file, turns
  // foreign keys on, creates/checks/migrates the schema and switches to WAL.
  // On failure nothing stays open and the lock is released. `clock` (the
  // system clock unless given) times uses and stars. Where search indexes
  // are missing on a history with clips, they are built in the background
  // (search_build.h, tuned by `build`) while the store answers without them.
  static error::Result<std::shared_ptr<Database>> open(const std::filesystem::path& path,
                                                       Clock clock = support::rfc3339::now,
                                                       SearchBuildOptions build = {});
  // A fresh in-memory database with the current schema and no lock file.
  static error::Result<std::shared_ptr<Database>> in_memory(Clock clock = support::rfc3339::now);

  Database(const Database&) = delete;
  Database& operator=(const Database&) = delete;

  // Exclusive access to the connection, for tests that need to hold the
  // lock or reach SQLite directly; the program's own statements live in
  // this module. Fails with Storage "database lock was poisoned".
  error::Result<ConnectionGuard> connection_for_tests() { return lock_connection(); }

  // Stores a clip, or refreshes the newest clip with the same content hash
  // (time, source); answers the id the clip has in the store.
  error::Result<std::string> capture_clip(const history::model::NewClip& clip);
  // Records a use now; with `move_to_top` also moves it to the top. False
  // when no clip has the id.
  error::Result<bool> touch_clip(std::string_view id, bool move_to_top);
  // Stars (keeping the first star time) or unstars. NotFound for no clip.
  error::Result<void> set_favorite(std::string_view id, bool favorite);
  // Deletes one clip with its flavors and full-text row. NotFound for no clip.
  error::Result<void> delete_clip(std::string_view id);
  // Deletes the listed clips in one transaction, any number of ids; answers
  // how many existed. An empty list touches nothing.
  error::Result<std::uint64_t> delete_clip_ids(std::span<const std::string> ids);
  // Deletes every clip that is not a favourite; answers how many.
  error::Result<std::uint64_t> clear();
  // The clip with its full plain text and flavor list. NotFound for no clip.
  error::Result<history::model::ClipDetail> get_clip(std::string_view id);
  // The clip's flavors by ascending format; empty for an unknown id.
  error::Result<std::vector<history::model::Flavor>> get_flavors(std::string_view id);

  // ---- Settings table: whole records as compact JSON text, one row a key ----
  // The typed forms are the free templates of storage/database/settings_table.h.
  //
  // The stored text under `key`; none when no row has it.
  error::Result<std::optional<std::string>> get_setting_text(std::string_view key);
  // Inserts or replaces the row in SQLite's automatic transaction.
  error::Result<void> set_setting_text(std::string_view key, std::string_view text);
  // Under "BEGIN IMMEDIATE": `rewrite` gets the stored text (none without a
  // row) and answers the text to store, or an error that rolls back.
  error::Result<void> update_setting_text(
      std::string_view key,
      const std::function<error::Result<std::string>(const std::optional<std::string>&)>& rewrite);
  // ---- end of the settings table ----

  // --- History queries (history_queries.cpp) ---------------------------
  // Each holds the connection for its whole run and writes nothing.

  // One page of clips for `query`, newest first (by star time in the
  // favourites scope). Validation when page is outside 1..1,000,000,
  // page_size outside 1..100, or the query text is over 256 characters;
  // both checked before the database is touched.
  error::Result<history::model::HistoryPage> query_history(const history::model::HistoryQuery& query);
  // Type counts for `query` without its type filter, and up to 20 sources
  // whose name or id contains `source_query` (trimmed), each marked
  // available when a clip of it matches `query` without its source filter.
  error::Result<history::model::HistoryFacets> history_facets(const history::model::HistoryQuery& query,
                                                              std::string_view source_query);
  // The 1-based page of the default order (all clips, newest first) on which
  // the clip stands. Validation for page_size outside 1..100; NotFound for
  // an unknown id.
  error::Result<std::uint32_t> clip_page(std::string_view id, std::uint32_t page_size);
  // Ids of non-favourites last used before `cutoff` plus non-favourites
  // beyond the newest `keep`, each once, in ascending text order. Empty when
  // both are none.
  error::Result<std::vector<std::string>> cleanup_candidate_ids(
      std::optional<support::rfc3339::Timestamp> cutoff, std::optional<std::uint32_t> keep);
  // --- end of history queries --------------------------------------------

  // What the store relies on now of the added indexes and the full-text
  // invariant (search_support.h), and what opening and the background build
  // did; where they cannot be relied on, every query and write runs the
  // statements that need neither. Takes the connection's lock (not to be
  // called while connection_for_tests holds it).
  SearchSupport search_support();
  // Waits at most `timeout` for the background build to end (built, failed
  // or stopped); true when it has or none was started.
  bool wait_for_search_build(std::chrono::milliseconds timeout);
  // The background build's steps finished so far (none without a build).
  std::vector<BuildStep> search_build_steps();

 private:
  Database(std::optional<LockFile> lock_file, sqlite::Connection conn, SearchSupport search, Clock clock);

  // Exclusive access to the connection for one operation. Fails with Storage
  // "database lock was poisoned".
  error::Result<ConnectionGuard> lock_connection();

  // Declared before `conn_` so it is destroyed after it: the connection is
  // closed first, then the lock released, so no other process can open the
  // file while this one still has it open.
  std::optional<LockFile> lock_file_;
  support::sync::Mutex<sqlite::Connection> conn_;
  // Read and written only while conn_ is held (the build changes it).
  SearchSupport search_;
  // Used only while conn_ is held; none in memory. Closed before conn_.
  std::unique_ptr<MatchReaders> readers_;
  Clock clock_;
  // Last, so it is destroyed first: a close stops the build and waits for it.
  std::unique_ptr<SearchBuild> build_;
};

}  // namespace jorvabel::storage::database
