#include "storage/database/database.h"

#include <system_error>
#include <utility>

#include "storage/migrations/migrations.h"
#include "storage/sqlite/connection.h"
#include "storage/sqlite/statement.h"
#include "support/log.h"

namespace jorvabel::storage::database {

Database::Database(std::optional<LockFile> lock_file, sqlite::Connection conn, SearchSupport search, Clock clock)
    : lock_file_(std::move(lock_file)), conn_(std::move(conn)), search_(search), clock_(std::move(clock)) {}

namespace {

// True when the store holds no clip (or cannot tell): the search indexes of
// an empty history are built at once, as there is nothing to wait for.
bool holds_clips(sqlite::Connection& conn) {
  auto stmt = conn.prepare("SELECT EXISTS (SELECT 1 FROM clips)");
  if (!stmt) return true;
  auto any = sqlite::read_one_row(*stmt, [](const sqlite::Statement& row) { return row.column_bool(0); });
  return !any || *any;
}

}  // namespace

error::Result<std::shared_ptr<Database>> Database::open(const std::filesystem::path& path, Clock clock,
                                                        SearchBuildOptions build) {
  if (path.has_parent_path()) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (ec) return std::unexpected(error::AppError::from_system(ec));
  }

  // The lock comes before the connection: while another instance has the
  // database, this one must not so much as open it (a migration could be in
  // progress there). Every return below drops `lock`, releasing it.
  auto lock = LockFile::acquire(LockFile::path_for(path));
  if (!lock) return std::unexpected(lock.error());

  auto conn = sqlite::Connection::open(path.string(), sqlite::kStoreOpenFlags);
  if (!conn) return std::unexpected(conn.error());
  if (auto r = conn->exec("PRAGMA foreign_keys = ON"); !r) return std::unexpected(r.error());
  if (auto r = migrations::initialize(*conn, path); !r) return std::unexpected(r.error());
  // WAL comes after the schema step so that a refused or failed migration
  // leaves the file in the journal mode it had.
  if (auto r = conn->exec("PRAGMA journal_mode = WAL"); !r) return std::unexpected(r.error());
  // A search reads the full-text rows and the clip rows of every match, so
  // SQLite's default 2 MiB page cache re-reads the same pages from the file
  // on every keystroke once the history grows; 64 MiB keeps the working set
  // of a large history in memory (pages are allocated only as they are read).
  if (auto r = conn->exec("PRAGMA cache_size = -65536"); !r) return std::unexpected(r.error());
  const SearchState state = assess_search(*conn);
  const bool background = state.work.any() && holds_clips(*conn);
  const SearchSupport search = background ? state.support : build_now(*conn, state);

  std::shared_ptr<Database> db(new Database(std::move(*lock), std::move(*conn), search, std::move(clock)));
  db->readers_ = std::make_unique<MatchReaders>(path, MatchReaders::default_count());
  if (background) {
    auto started = SearchBuild::start(path, state.work, db->conn_, db->search_, std::move(build));
    if (started) {
      db->build_ = std::move(*started);
    } else {
      support::log::warn("jorvabel_lib::storage::search", "could not start the background build ({}); searching without it",
                         started.error().message());
      db->search_.building = false;
    }
  }
  return db;
}

error::Result<std::shared_ptr<Database>> Database::in_memory(Clock clock) {
  auto conn = sqlite::Connection::open(":memory:", sqlite::kStoreOpenFlags);
  if (!conn) return std::unexpected(conn.error());
  if (auto r = conn->exec("PRAGMA foreign_keys = ON"); !r) return std::unexpected(r.error());
  if (auto r = migrations::initialize(*conn, std::nullopt); !r) return std::unexpected(r.error());
  const SearchSupport search = build_now(*conn, assess_search(*conn));
  return std::shared_ptr<Database>(new Database(std::nullopt, std::move(*conn), search, std::move(clock)));
}

SearchSupport Database::search_support() {
  auto conn = conn_.lock();
  return conn ? search_ : SearchSupport{};
}

bool Database::wait_for_search_build(std::chrono::milliseconds timeout) { return !build_ || build_->wait(timeout); }

std::vector<BuildStep> Database::search_build_steps() { return build_ ? build_->steps() : std::vector<BuildStep>{}; }

error::Result<Database::ConnectionGuard> Database::lock_connection() {
  auto guard = conn_.lock();
  if (!guard) return std::unexpected(error::AppError::storage("database lock was poisoned"));
  return std::move(*guard);
}

}  // namespace jorvabel::storage::database
