// Opening the store: directories, the lock file that keeps a second open
// away, the journal mode, and that a failed open leaves nothing held.
#include <fcntl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <stdexcept>

#include "unit/storage/database/clip_fixture.h"
#include "common/temp_dir.h"
#include "storage/database/database.h"
#include "storage/database/lock_file.h"

namespace jorvabel::storage::database {
namespace {

using error::AppError;
using testing::scalar;
using tests::common::TempDirTest;

class DatabaseOpen : public TempDirTest {};

TEST_F(DatabaseOpen, CreatesDirectoriesLockFileAndCurrentSchemaInWal) {
  const auto path = dir() / "a" / "b" / "jorvabel.db";
  auto db = Database::open(path);
  ASSERT_TRUE(db) << db.error().debug();
  EXPECT_TRUE(std::filesystem::is_regular_file(path));
  EXPECT_TRUE(std::filesystem::is_regular_file(dir() / "a" / "b" / "jorvabel.db.lock"));
  EXPECT_FALSE(std::filesystem::exists(dir() / "a" / "b" / "jorvabel.backups"));
  EXPECT_EQ(scalar(**db, "PRAGMA journal_mode"), "wal");
  EXPECT_EQ(scalar(**db, "PRAGMA user_version"), "10");
  EXPECT_EQ(scalar(**db, "PRAGMA foreign_keys"), "1");
}

TEST_F(DatabaseOpen, SecondOpenIsRefusedUntilTheFirstIsDropped) {
  const auto path = dir() / "jorvabel.db";
  auto first = Database::open(path);
  ASSERT_TRUE(first);
  auto second = Database::open(path);
  ASSERT_FALSE(second);
  EXPECT_EQ(second.error().kind(), AppError::Kind::DatabaseInUse);
  first->reset();
  // The lock file stays behind; only a live lock blocks.
  EXPECT_TRUE(std::filesystem::exists(dir() / "jorvabel.db.lock"));
  EXPECT_TRUE(Database::open(path).has_value());
}

TEST(LockFilePath, ReplacesTheExtensionWithDbLock) {
  const std::pair<const char*, const char*> cases[] = {
      {"/d/jorvabel.db", "/d/jorvabel.db.lock"},
      {"/d/history", "/d/history.db.lock"},
      {"/d/history.sqlite", "/d/history.db.lock"},
      {"/d.x/file", "/d.x/file.db.lock"},
      {"rel.db", "rel.db.lock"},
  };
  for (const auto& [db, lock] : cases) EXPECT_EQ(LockFile::path_for(db), std::filesystem::path(lock)) << db;
}

// A child process started while the store is open must not inherit the lock
// descriptor, or the lock would outlive this process.
TEST_F(DatabaseOpen, LockDescriptorIsCloseOnExec) {
  const auto lock_path = std::filesystem::canonical(dir()) / "jorvabel.db.lock";
  auto db = Database::open(dir() / "jorvabel.db");
  ASSERT_TRUE(db);
  int found = 0;
  for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd")) {
    std::error_code ec;
    auto target = std::filesystem::read_symlink(entry.path(), ec);
    if (ec || target != lock_path) continue;
    ++found;
    int fd = std::stoi(entry.path().filename().string());
    EXPECT_TRUE(::fcntl(fd, F_GETFD) & FD_CLOEXEC);
  }
  EXPECT_EQ(found, 1);
}

TEST_F(DatabaseOpen, FailuresAreStorageAndReleaseTheLock) {
  // A parent "directory" that is a file.
  std::ofstream(dir() / "plain") << "x";
  auto no_dir = Database::open(dir() / "plain" / "jorvabel.db");
  ASSERT_FALSE(no_dir);
  EXPECT_EQ(no_dir.error().kind(), AppError::Kind::Storage);

  // A lock path that cannot be opened as a file.
  std::filesystem::create_directory(dir() / "blocked.db.lock");
  auto no_lock = Database::open(dir() / "blocked.db");
  ASSERT_FALSE(no_lock);
  EXPECT_EQ(no_lock.error().kind(), AppError::Kind::Storage);
  EXPECT_FALSE(no_lock.error().text().empty());

  // A file that is not a database fails after the lock was taken; the lock
  // must be free again and the file untouched.
  const auto junk = dir() / "junk.db";
  std::ofstream(junk) << "not a database, just text long enough to be read as a header";
  const auto size_before = std::filesystem::file_size(junk);
  auto refused = Database::open(junk);
  ASSERT_FALSE(refused);
  EXPECT_NE(refused.error().kind(), AppError::Kind::DatabaseInUse);
  EXPECT_EQ(std::filesystem::file_size(junk), size_before);
  EXPECT_TRUE(LockFile::acquire(LockFile::path_for(junk)).has_value());
}

TEST(DatabaseInMemory, HasTheSchemaAndNoLockFile) {
  auto db = Database::in_memory();
  ASSERT_TRUE(db);
  EXPECT_EQ(scalar(**db, "PRAGMA user_version"), "10");
  EXPECT_EQ(scalar(**db, "SELECT value FROM db_meta WHERE key = 'min_compatible_version'"), "10");
  // Two in-memory databases are independent and do not block each other.
  auto other = Database::in_memory();
  ASSERT_TRUE(other);
  ASSERT_TRUE((*db)->capture_clip(testing::text_clip("only here")));
  EXPECT_EQ(scalar(**other, "SELECT count(*) FROM clips"), "0");
}

// A thread that failed while holding the connection poisons it: every later
// operation reports it instead of working on a connection in unknown state.
TEST(DatabaseInMemory, PoisonedConnectionLockFailsEveryOperation) {
  auto db = Database::in_memory();
  ASSERT_TRUE(db);
  try {
    auto guard = (*db)->connection_for_tests();
    ASSERT_TRUE(guard);
    throw std::runtime_error("failed mid-statement");
  } catch (const std::runtime_error&) {
  }
  const auto poisoned = AppError::storage("database lock was poisoned");
  auto expect_poisoned = [&](const auto& result) {
    ASSERT_FALSE(result.has_value());
    EXPECT_EQ(result.error(), poisoned);
  };
  expect_poisoned((*db)->connection_for_tests());
  expect_poisoned((*db)->capture_clip(testing::text_clip("x")));
  expect_poisoned((*db)->get_clip("id"));
  expect_poisoned((*db)->clear());
}

}  // namespace
}  // namespace jorvabel::storage::database
