// A transaction guard. While a guard is alive the connection is inside its
// transaction; every way out that is not a successful commit rolls it back,
// so a shared connection is never left holding an open transaction.
#pragma once

#include "error/app_error.h"

namespace jorvabel::storage::sqlite {

class Connection;

class Transaction {
 public:
  enum class Mode { Deferred, Immediate };

  // Runs "BEGIN DEFERRED" or "BEGIN IMMEDIATE". `conn` must outlive the guard.
  static error::Result<Transaction> begin(Connection& conn, Mode mode);

  Transaction(Transaction&& other) noexcept;
  Transaction& operator=(Transaction&&) = delete;
  Transaction(const Transaction&) = delete;
  Transaction& operator=(const Transaction&) = delete;
  // Rolls back unless committed (only when the connection is still inside a
  // transaction; a failing rollback is ignored).
  ~Transaction();

  // Runs "COMMIT". When COMMIT fails (SQLITE_BUSY, a deferred foreign-key
  // violation) SQLite may keep the transaction open; the guard then rolls it
  // back and returns the COMMIT error. Either way the guard is finished.
  error::Result<void> commit();
  // Rolls back now ("ROLLBACK" if the connection is in a transaction) and
  // reports a failure of ROLLBACK itself.
  error::Result<void> rollback();

 private:
  explicit Transaction(Connection* conn) : conn_(conn) {}
  void rollback_quietly();
  Connection* conn_;  // null once committed, rolled back or moved from
};

}  // namespace jorvabel::storage::sqlite
