/*
 * Runs two SQLite checks on an open connection, file structure first and then foreign keys,
 * stopping at the first failure. Errors from SQLite pass through unchanged, while a bad check
 * result becomes database_invalid.
 */
#include <optional>
#include <string>

#include "storage/backup/backup.h"
#include "storage/sqlite/statement.h"

namespace jorvabel::storage::backup {

using error::AppError;
using error::Result;

Result<void> verify(sqlite::Connection& conn) {
  {
    auto check = conn.prepare("PRAGMA quick_check");
    if (!check) return std::unexpected(check.error());
    auto first = sqlite::read_first_row(*check, [](const sqlite::Statement& row) { return row.column_optional_text(0); });
    if (!first) return std::unexpected(first.error());
    if (!*first || **first != "ok") return std::unexpected(AppError::database_invalid("integrity check failed"));
  }
  auto foreign_keys = conn.prepare("PRAGMA foreign_key_check");
  if (!foreign_keys) return std::unexpected(foreign_keys.error());
  auto step = foreign_keys->step();
  if (!step) return std::unexpected(step.error());
  if (*step == sqlite::Step::Row) return std::unexpected(AppError::database_invalid("integrity check failed"));
  return {};
}

}  // namespace jorvabel::storage::backup
