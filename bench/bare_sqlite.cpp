/*
 * Wraps the SQLite calls that the benchmark's bare side is built from. Result codes from opening,
 * preparing, binding and exec pass through check, and step sorts its own; a failure goes to die,
 * which doesn't return, so callers carry no error paths.
 */
#include "bare_sqlite.h"

#include <cstdio>
#include <cstdlib>

#include <fmt/format.h>

#include "storage/sqlite/connection.h"

namespace jorvabel::bench {
namespace {

// Without a handle there is no connection to ask for a message, so the general text for the code
// is used.
void check(sqlite3* db, int rc, std::string_view what) {
  if (rc != SQLITE_OK) die(fmt::format("{}: {}", what, db ? sqlite3_errmsg(db) : sqlite3_errstr(rc)));
}

}  // namespace

// The precision bounds the print because a string_view need not end in a null. std::exit doesn't
// unwind the stack, so local statements and connections are not destroyed.
void die(std::string_view what) {
  std::fprintf(stderr, "store_bench: %.*s\n", static_cast<int>(what.size()), what.data());
  std::exit(1);
}

BareStatement::BareStatement(sqlite3* db, std::string_view sql) {
  check(db, sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr),
        fmt::format("prepare {}", sql.substr(0, 60)));
}

void BareStatement::bind(int index, std::string_view text) {
  // SQLite binds NULL for a null pointer, so a view without data is given "" to stay empty text.
  check(sqlite3_db_handle(stmt_),
        sqlite3_bind_text64(stmt_, index, text.data() ? text.data() : "", text.size(), SQLITE_TRANSIENT, SQLITE_UTF8),
        "bind text");
}

void BareStatement::bind(int index, std::int64_t value) {
  check(sqlite3_db_handle(stmt_), sqlite3_bind_int64(stmt_, index, value), "bind integer");
}

void BareStatement::bind_null(int index) { check(sqlite3_db_handle(stmt_), sqlite3_bind_null(stmt_, index), "bind null"); }

void BareStatement::bind_blob(int index, std::span<const std::uint8_t> data) {
  check(sqlite3_db_handle(stmt_), sqlite3_bind_blob64(stmt_, index, data.data(), data.size(), SQLITE_TRANSIENT),
        "bind blob");
}

void BareStatement::bind_all(std::span<const BareParam> params) {
  int index = 1;
  for (const BareParam& param : params) {
    if (const auto* text = std::get_if<std::string>(&param)) bind(index, std::string_view(*text));
    else bind(index, std::get<std::int64_t>(param));
    ++index;
  }
}

bool BareStatement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  die(fmt::format("step: {}", sqlite3_errmsg(sqlite3_db_handle(stmt_))));
}

BareConnection::BareConnection(const std::string& path) {
  const int rc = sqlite3_open_v2(path.c_str(), &db_, storage::sqlite::kStoreOpenFlags, nullptr);
  check(db_, rc, fmt::format("open {}", path));
  exec("PRAGMA foreign_keys = ON");
}

void BareConnection::exec(const char* sql) { check(db_, sqlite3_exec(db_, sql, nullptr, nullptr, nullptr), sql); }

}  // namespace jorvabel::bench
