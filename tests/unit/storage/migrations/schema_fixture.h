// Test helpers for schema work: old-version databases built from the SQL
// files in the test data, read back through a connection of their own (not
// the store's) so the checks see the file as any SQLite tool would.
#pragma once

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "common/temp_dir.h"

namespace jorvabel::storage::migrations::testing {

using Row = std::vector<std::optional<std::string>>;
using Rows = std::vector<Row>;

// The SQL of the version-N fixture (tests/data/schema/vN.sql).
inline std::string fixture_sql(int version) {
  const auto file = std::filesystem::path(JORVABEL_TEST_DATA) / "schema" / ("v" + std::to_string(version) + ".sql");
  std::ifstream in(file);
  EXPECT_TRUE(in.good()) << "cannot read " << file;
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// A connection of the test's own; every failure is a test failure.
class RawDb {
 public:
  explicit RawDb(const std::filesystem::path& path, int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE) {
    if (sqlite3_open_v2(path.c_str(), &db_, flags, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot open " << path << ": " << sqlite3_errmsg(db_);
    }
  }
  ~RawDb() { sqlite3_close_v2(db_); }
  RawDb(const RawDb&) = delete;
  RawDb& operator=(const RawDb&) = delete;

  void exec(const std::string& sql) {
    char* message = nullptr;
    if (sqlite3_exec(db_, sql.c_str(), nullptr, nullptr, &message) != SQLITE_OK) {
      ADD_FAILURE() << "SQL failed: " << (message ? message : "?") << "\n" << sql;
    }
    sqlite3_free(message);
  }

  // Every row of a query, each column as text (NULL as none).
  Rows rows(const std::string& sql) {
    Rows out;
    sqlite3_stmt* stmt = nullptr;
    if (sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt, nullptr) != SQLITE_OK) {
      ADD_FAILURE() << "cannot prepare: " << sqlite3_errmsg(db_) << "\n" << sql;
      return out;
    }
    int rc;
    while ((rc = sqlite3_step(stmt)) == SQLITE_ROW) {
      Row row;
      for (int i = 0; i < sqlite3_column_count(stmt); ++i) {
        const auto* text = sqlite3_column_text(stmt, i);
        row.push_back(text ? std::optional<std::string>(reinterpret_cast<const char*>(text)) : std::nullopt);
      }
      out.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE) ADD_FAILURE() << "step failed: " << sqlite3_errmsg(db_) << "\n" << sql;
    sqlite3_finalize(stmt);
    return out;
  }

  // The first column of the first row ("<no row>" when there is none).
  std::string scalar(const std::string& sql) {
    auto all = rows(sql);
    if (all.empty() || all.front().empty()) return "<no row>";
    return all.front().front().value_or("<null>");
  }

 private:
  sqlite3* db_ = nullptr;
};

// Builds a database file from SQL, optionally left in write-ahead logging
// as a program that had opened it would leave it.
inline void build_db(const std::filesystem::path& path, const std::string& sql, bool wal = false) {
  RawDb db(path);
  db.exec(sql);
  if (wal) db.exec("PRAGMA journal_mode = WAL");
}

inline std::string file_bytes(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// File names in a directory, sorted; empty when it does not exist.
inline std::vector<std::string> entries(const std::filesystem::path& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  return names;
}

inline unsigned file_mode(const std::filesystem::path& path) {
  struct stat st {};
  EXPECT_EQ(::stat(path.c_str(), &st), 0) << path;
  return st.st_mode & 07777;
}

// What a finished backup must be: owner-only, rollback journal in its header
// and by pragma, the old version, and a clean quick check.
inline void expect_sound_backup(const std::filesystem::path& file, int version) {
  SCOPED_TRACE(file.string());
  EXPECT_EQ(file_mode(file), 0600u);
  const std::string bytes = file_bytes(file);
  ASSERT_GE(bytes.size(), 100u);
  // Header bytes 18 and 19: file format write/read version, 1 = rollback
  // journal, 2 = write-ahead log.
  EXPECT_EQ(bytes[18], 1);
  EXPECT_EQ(bytes[19], 1);
  RawDb db(file, SQLITE_OPEN_READONLY);
  EXPECT_EQ(db.scalar("PRAGMA journal_mode"), "delete");
  EXPECT_EQ(db.scalar("PRAGMA user_version"), std::to_string(version));
  EXPECT_EQ(db.scalar("PRAGMA quick_check"), "ok");
}

// A fresh directory per test, and where the store's file and its backups go
// inside it.
class TempDirTest : public tests::common::TempDirTest {
 protected:
  std::filesystem::path db_path() const { return dir() / "jorvabel.db"; }
  std::filesystem::path backups() const { return dir() / "jorvabel.backups"; }
};

}  // namespace jorvabel::storage::migrations::testing
