// One SQLite connection, owned. The store serialises access with its own
// mutex, so a Connection is opened without SQLite's and must never be used
// from two threads at once.
#pragma once

#include <string>
#include <string_view>

#include "error/app_error.h"

struct sqlite3;

namespace jorvabel::storage::sqlite {

class Statement;

// SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_URI |
// SQLITE_OPEN_NOMUTEX: the flags every database and backup file is opened with.
inline constexpr int kStoreOpenFlags = 0x8046;

class Connection {
 public:
  // Opens `path_or_uri` (a file name, ":memory:" or a "file:" URI when the
  // flags allow URIs) with sqlite3_open_v2 `flags`. Fails with Storage
  // carrying SQLite's text; nothing stays open then.
  static error::Result<Connection> open(const std::string& path_or_uri, int flags);

  Connection(Connection&& other) noexcept;
  Connection& operator=(Connection&& other) noexcept;
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;
  // Closes the connection (sqlite3_close_v2); errors are not reported here.
  ~Connection();

  // Closes now and reports a failure to close as Storage. The connection is
  // unusable afterwards whatever the result.
  error::Result<void> close();

  // Runs a batch of ';'-separated statements without results (schema text,
  // pragmas, BEGIN/COMMIT). Only for fixed texts: it binds nothing.
  error::Result<void> exec(std::string_view sql);

  // Prepares exactly one statement (text after the first is ignored by
  // SQLite). An empty or comment-only text fails with Storage.
  error::Result<Statement> prepare(std::string_view sql);

  // Rows changed by the last INSERT, UPDATE or DELETE on this connection.
  long long changes() const;
  // True when no transaction is open on this connection.
  bool is_autocommit() const;
  // The raw handle, for SQLite calls this wrapper does not cover (backup API).
  sqlite3* handle() const { return db_; }

 private:
  explicit Connection(sqlite3* db) : db_(db) {}
  sqlite3* db_ = nullptr;
};

}  // namespace jorvabel::storage::sqlite
