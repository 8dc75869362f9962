// The settings table's three statements. Rows hold whole records as text;
// parsing and writing records is the typed layer's business
// (settings_table.h), so the connection is held only for the SQL itself.
#include <string>
#include <utility>

#include "storage/database/database.h"
#include "storage/sqlite/bind.h"
#include "storage/sqlite/statement.h"
#include "storage/sqlite/transaction.h"

namespace jorvabel::storage::database {

namespace {

constexpr std::string_view kReadSetting = "SELECT value_json FROM settings WHERE key = ?1";
constexpr std::string_view kWriteSetting =
    "INSERT INTO settings(key, value_json) VALUES (?1, ?2)\n"
    "             ON CONFLICT(key) DO UPDATE SET value_json = excluded.value_json";

error::Result<std::optional<std::string>> read_row(sqlite::Connection& conn, std::string_view key) {
  auto stmt = conn.prepare(kReadSetting);
  if (!stmt) return std::unexpected(std::move(stmt.error()));
  if (auto bound = stmt->bind_text(1, key); !bound) return std::unexpected(std::move(bound.error()));
  return sqlite::read_first_row(*stmt, [](const sqlite::Statement& row) { return row.column_text(0); });
}

error::Result<void> write_row(sqlite::Connection& conn, std::string_view key, std::string_view text) {
  return sqlite::execute(conn, kWriteSetting, key, text);
}

}  // namespace

error::Result<std::optional<std::string>> Database::get_setting_text(std::string_view key) {
  auto conn = lock_connection();
  if (!conn) return std::unexpected(std::move(conn.error()));
  return read_row(**conn, key);
}

error::Result<void> Database::set_setting_text(std::string_view key, std::string_view text) {
  auto conn = lock_connection();
  if (!conn) return std::unexpected(std::move(conn.error()));
  return write_row(**conn, key, text);
}

// BEGIN IMMEDIATE takes SQLite's write lock before the read, so the row read
// is the row replaced. Every early return drops the transaction guard, which
// rolls back; a failed COMMIT is rolled back by the guard as well, so the
// shared connection never stays inside a transaction.
error::Result<void> Database::update_setting_text(
    std::string_view key,
    const std::function<error::Result<std::string>(const std::optional<std::string>&)>& rewrite) {
  auto conn = lock_connection();
  if (!conn) return std::unexpected(std::move(conn.error()));
  auto tx = sqlite::Transaction::begin(**conn, sqlite::Transaction::Mode::Immediate);
  if (!tx) return std::unexpected(std::move(tx.error()));
  auto stored = read_row(**conn, key);
  if (!stored) return std::unexpected(std::move(stored.error()));
  auto text = rewrite(*stored);
  if (!text) return std::unexpected(std::move(text.error()));
  if (auto written = write_row(**conn, key, *text); !written) return written;
  return tx->commit();
}

}  // namespace jorvabel::storage::database
