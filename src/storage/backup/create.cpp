#include <fcntl.h>
#include <sqlite3.h>

#include <fmt/format.h>
#include <string>
#include <utility>

#include "storage/backup/backup.h"
#include "storage/sqlite/statement.h"
#include "support/fd.h"
#include "support/log.h"
#include "support/uuid.h"

namespace jorvabel::storage::backup {
namespace {

using error::AppError;
using error::Result;

constexpr std::string_view kLogTarget = "jorvabel_lib::storage::backup";

// A failed descriptor call as Storage.
Result<void> checked(std::expected<void, std::error_code> done) {
  if (!done) return std::unexpected(AppError::from_system(done.error()));
  return {};
}

// Copies `source`'s main database into the file at `target` with SQLite's
// online backup, 100 pages a step. A busy or locked source fails the copy
// rather than waiting: the caller holds the only lock on the database.
Result<void> copy_database(sqlite3* source, const std::filesystem::path& target) {
  auto dest = sqlite::Connection::open(target.string(), sqlite::kStoreOpenFlags);
  if (!dest) return std::unexpected(dest.error());
  sqlite3_backup* copy = sqlite3_backup_init(dest->handle(), "main", source, "main");
  if (copy == nullptr) return std::unexpected(AppError::from_sqlite(dest->handle(), sqlite3_errcode(dest->handle())));
  int rc = SQLITE_OK;
  do {
    rc = sqlite3_backup_step(copy, 100);
  } while (rc == SQLITE_OK);
  // finish records a failed step's error on the destination connection.
  int finished = sqlite3_backup_finish(copy);
  if (rc != SQLITE_DONE) return std::unexpected(AppError::from_sqlite(dest->handle(), rc));
  if (finished != SQLITE_OK) return std::unexpected(AppError::from_sqlite(dest->handle(), finished));
  return dest->close();
}

// The copy carries the source's header, write-ahead logging included; it is
// switched to a rollback journal so the backup is one self-contained file,
// then checked.
Result<void> settle_and_verify(const std::filesystem::path& target) {
  auto conn = sqlite::Connection::open(target.string(), sqlite::kStoreOpenFlags);
  if (!conn) return std::unexpected(conn.error());
  {
    auto mode = conn->prepare("PRAGMA journal_mode = DELETE");
    if (!mode) return std::unexpected(mode.error());
    if (auto r = mode->run(); !r) return r;
  }
  if (auto r = verify(*conn); !r) return r;
  return conn->close();
}

}  // namespace

Result<std::filesystem::path> create(sqlite::Connection& live, const std::filesystem::path& db_path,
                                     std::uint32_t version) {
  const auto directory = backup_directory(db_path);
  std::error_code ec;
  std::filesystem::create_directories(directory, ec);
  if (ec) return std::unexpected(AppError::from_system(ec));

  const std::string stem = fmt::format("{}-v{}", support::uuid::new_v7(), version);
  const auto working = directory / (stem + ".partial");
  const auto final_path = directory / (stem + ".sqlite");

  // Created exclusively with owner-only rights before SQLite sees it, so the
  // copy of the user's history is never readable by others, not even briefly.
  support::fd::UniqueFd file(::open(working.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
  if (!file.valid()) return std::unexpected(AppError::from_system(support::fd::last_error()));

  if (auto r = copy_database(live.handle(), working); !r) return std::unexpected(r.error());
  if (auto r = settle_and_verify(working); !r) return std::unexpected(r.error());

  if (auto r = checked(file.sync()); !r) return std::unexpected(r.error());
  if (auto r = checked(file.close()); !r) return std::unexpected(r.error());

  std::filesystem::rename(working, final_path, ec);
  if (ec) return std::unexpected(AppError::from_system(ec));

  // The rename is durable only once the directory itself is flushed.
  support::fd::UniqueFd dir(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!dir.valid()) return std::unexpected(AppError::from_system(support::fd::last_error()));
  if (auto r = checked(dir.sync()); !r) return std::unexpected(r.error());
  if (auto r = checked(dir.close()); !r) return std::unexpected(r.error());

  support::log::info(kLogTarget, "database migration backup completed: {}", final_path.string());
  return final_path;
}

}  // namespace jorvabel::storage::backup
