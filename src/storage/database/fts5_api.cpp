#include "storage/database/fts5_api.h"

#include <sqlite3.h>

#include <memory>

#include "storage/sqlite/connection.h"

namespace jorvabel::storage::database {

error::Result<fts5_api*> fts5_api_of(sqlite::Connection& conn) {
  sqlite3* db = conn.handle();
  // The connection's fts5_api comes back through a pointer bound to
  // "SELECT fts5(?1)"; the wrapper binds no pointers, so this is raw.
  sqlite3_stmt* raw = nullptr;
  if (int rc = sqlite3_prepare_v2(db, "SELECT fts5(?1)", -1, &raw, nullptr); rc != SQLITE_OK) {
    return std::unexpected(error::AppError::from_sqlite(db, rc));
  }
  const std::unique_ptr<sqlite3_stmt, int (*)(sqlite3_stmt*)> stmt(raw, sqlite3_finalize);
  fts5_api* api = nullptr;
  if (int rc = sqlite3_bind_pointer(raw, 1, static_cast<void*>(&api), "fts5_api_ptr", nullptr); rc != SQLITE_OK) {
    return std::unexpected(error::AppError::from_sqlite(db, rc));
  }
  if (int rc = sqlite3_step(raw); rc != SQLITE_ROW) return std::unexpected(error::AppError::from_sqlite(db, rc));
  if (api == nullptr || api->iVersion < 2) {
    return std::unexpected(error::AppError::storage("FTS5 is not available on this connection"));
  }
  return api;
}

}  // namespace jorvabel::storage::database
