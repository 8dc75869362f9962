#include "storage/sqlite/transaction.h"

#include <utility>

#include "storage/sqlite/connection.h"

namespace jorvabel::storage::sqlite {

error::Result<Transaction> Transaction::begin(Connection& conn, Mode mode) {
  auto begun = conn.exec(mode == Mode::Immediate ? "BEGIN IMMEDIATE" : "BEGIN DEFERRED");
  if (!begun) return std::unexpected(begun.error());
  return Transaction(&conn);
}

Transaction::Transaction(Transaction&& other) noexcept : conn_(std::exchange(other.conn_, nullptr)) {}

Transaction::~Transaction() { rollback_quietly(); }

error::Result<void> Transaction::commit() {
  Connection* conn = std::exchange(conn_, nullptr);
  if (!conn) return std::unexpected(error::AppError::storage("transaction already finished"));
  auto committed = conn->exec("COMMIT");
  if (!committed) {
    // A refused COMMIT (SQLITE_BUSY, a deferred constraint) can leave the
    // transaction open; the connection is shared, so close it here rather
    // than let every later write fail inside a transaction nobody owns.
    if (!conn->is_autocommit()) (void)conn->exec("ROLLBACK");
    return std::unexpected(committed.error());
  }
  return {};
}

error::Result<void> Transaction::rollback() {
  Connection* conn = std::exchange(conn_, nullptr);
  if (!conn || conn->is_autocommit()) return {};
  return conn->exec("ROLLBACK");
}

void Transaction::rollback_quietly() {
  Connection* conn = std::exchange(conn_, nullptr);
  // SQLite may already have rolled back on its own (e.g. after SQLITE_FULL);
  // ROLLBACK then would only fail, so it is issued only inside a transaction.
  if (conn && !conn->is_autocommit()) (void)conn->exec("ROLLBACK");
}

}  // namespace jorvabel::storage::sqlite
