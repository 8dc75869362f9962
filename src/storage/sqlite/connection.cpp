#include "storage/sqlite/connection.h"

#include <sqlite3.h>

#include <string>
#include <utility>

#include "storage/sqlite/statement.h"

namespace jorvabel::storage::sqlite {

static_assert(kStoreOpenFlags == (SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX));

error::Result<Connection> Connection::open(const std::string& path_or_uri, int flags) {
  sqlite3* db = nullptr;
  int rc = sqlite3_open_v2(path_or_uri.c_str(), &db, flags, nullptr);
  if (rc != SQLITE_OK) {
    // sqlite3_open_v2 hands back a handle even on failure (except when out of
    // memory); its message is read before the handle is closed.
    auto err = error::AppError::from_sqlite(db, rc);
    sqlite3_close_v2(db);
    return std::unexpected(std::move(err));
  }
  // Extended codes let callers tell SQLITE_BUSY_SNAPSHOT and the like apart.
  sqlite3_extended_result_codes(db, 1);
  return Connection(db);
}

Connection::Connection(Connection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}

Connection& Connection::operator=(Connection&& other) noexcept {
  if (this != &other) {
    if (db_) sqlite3_close_v2(db_);
    db_ = std::exchange(other.db_, nullptr);
  }
  return *this;
}

Connection::~Connection() {
  if (db_) sqlite3_close_v2(db_);
}

error::Result<void> Connection::close() {
  sqlite3* db = std::exchange(db_, nullptr);
  if (!db) return {};
  int rc = sqlite3_close(db);
  if (rc != SQLITE_OK) {
    // sqlite3_close refuses while statements are unfinalised; the handle
    // then stays valid, so report its error and let close_v2 finish the job
    // once they are gone.
    auto err = error::AppError::from_sqlite(db, rc);
    sqlite3_close_v2(db);
    return std::unexpected(std::move(err));
  }
  return {};
}

error::Result<void> Connection::exec(std::string_view sql) {
  std::string text(sql);
  int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(error::AppError::from_sqlite(db_, rc));
  return {};
}

error::Result<Statement> Connection::prepare(std::string_view sql) {
  sqlite3_stmt* stmt = nullptr;
  int rc = sqlite3_prepare_v2(db_, sql.data(), static_cast<int>(sql.size()), &stmt, nullptr);
  if (rc != SQLITE_OK) return std::unexpected(error::AppError::from_sqlite(db_, rc));
  if (!stmt) return std::unexpected(error::AppError::storage("empty SQL statement"));
  return Statement(stmt);
}

long long Connection::changes() const { return sqlite3_changes64(db_); }

bool Connection::is_autocommit() const { return sqlite3_get_autocommit(db_) != 0; }

}  // namespace jorvabel::storage::sqlite
