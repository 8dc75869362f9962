// The thinnest owner of SQLite handles the benchmark needs: a connection and
// a statement over the C API, nothing between the caller and SQLite but the
// calls themselves. Any SQLite failure ends the benchmark with SQLite's text,
// since a figure measured past a failure would mean nothing.
#pragma once

#include <sqlite3.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace jorvabel::bench {

[[noreturn]] void die(std::string_view what);

// A value for one placeholder: text or a 64-bit integer, as the store binds.
using BareParam = std::variant<std::string, std::int64_t>;

class BareStatement {
 public:
  BareStatement(sqlite3* db, std::string_view sql);
  BareStatement(BareStatement&& other) noexcept : stmt_(std::exchange(other.stmt_, nullptr)) {}
  BareStatement(const BareStatement&) = delete;
  BareStatement& operator=(const BareStatement&) = delete;
  BareStatement& operator=(BareStatement&&) = delete;
  ~BareStatement() { sqlite3_finalize(stmt_); }

  void bind(int index, std::string_view text);
  void bind(int index, std::int64_t value);
  void bind_null(int index);
  void bind_blob(int index, std::span<const std::uint8_t> data);
  // Binds `params` to ?1..?n.
  void bind_all(std::span<const BareParam> params);
  // True while a row is available.
  bool step();
  void reset() { sqlite3_reset(stmt_); }
  sqlite3_stmt* get() const { return stmt_; }

 private:
  sqlite3_stmt* stmt_ = nullptr;
};

class BareConnection {
 public:
  // Opens with the store's flags (read-write, create, URI, no mutex) and turns
  // foreign keys on, as the store's connection has them.
  explicit BareConnection(const std::string& path);
  // Takes over an open handle (closed with the value).
  static BareConnection adopt(sqlite3* db) {
    BareConnection c;
    c.db_ = db;
    return c;
  }
  BareConnection(BareConnection&& other) noexcept : db_(std::exchange(other.db_, nullptr)) {}
  BareConnection(const BareConnection&) = delete;
  BareConnection& operator=(const BareConnection&) = delete;
  BareConnection& operator=(BareConnection&&) = delete;
  ~BareConnection() { sqlite3_close_v2(db_); }

  void exec(const char* sql);
  BareStatement prepare(std::string_view sql) { return BareStatement(db_, sql); }
  sqlite3* get() const { return db_; }

 private:
  BareConnection() = default;
  sqlite3* db_ = nullptr;
};

}  // namespace jorvabel::bench
