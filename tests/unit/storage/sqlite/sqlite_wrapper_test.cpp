// The SQLite wrapper: typed getters refuse what the store must not read as
// a value, and the transaction guard never leaves a shared connection inside
// a transaction, a refused COMMIT included.
#include <gtest/gtest.h>

#include <string>

#include "common/temp_dir.h"
#include "storage/sqlite/bind.h"
#include "storage/sqlite/connection.h"
#include "storage/sqlite/statement.h"
#include "storage/sqlite/transaction.h"

namespace jorvabel::storage::sqlite {
namespace {

using error::AppError;
using tests::common::TempDirTest;

Connection open_memory() {
  auto conn = Connection::open(":memory:", kStoreOpenFlags);
  EXPECT_TRUE(conn.has_value());
  return std::move(*conn);
}

// One row of: NULL, 7, 1.5, 'abc', x'0102', x'' (empty blob), -3.
Statement one_row(Connection& conn) {
  auto stmt = conn.prepare("SELECT NULL, 7, 1.5, 'abc', x'0102', ?1, -3");
  EXPECT_TRUE(stmt.has_value());
  EXPECT_TRUE(bind_all(*stmt, std::vector<std::uint8_t>{}).has_value());
  EXPECT_EQ(*stmt->step(), Step::Row);
  return std::move(*stmt);
}

TEST(SqliteStatement, TypedGettersAcceptOnlyTheirStoredType) {
  Connection conn = open_memory();
  Statement row = one_row(conn);
  struct Case {
    int column;
    bool text, blob, int64, uint64, real;
  };
  const Case cases[] = {
      {0, false, false, false, false, false},  // NULL fails everywhere
      {1, false, false, true, true, true},     // integer (a real getter widens it)
      {2, false, false, false, false, true},   // real
      {3, true, false, false, false, false},   // text is not a blob
      {4, false, true, false, false, false},   // blob is not text
      {5, false, true, false, false, false},   // an empty blob is still a blob
      {6, false, false, true, false, true},    // negative integer is no uint64
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.column);
    EXPECT_EQ(row.column_text(c.column).has_value(), c.text);
    EXPECT_EQ(row.column_blob(c.column).has_value(), c.blob);
    EXPECT_EQ(row.column_int64(c.column).has_value(), c.int64);
    EXPECT_EQ(row.column_uint64(c.column).has_value(), c.uint64);
    EXPECT_EQ(row.column_double(c.column).has_value(), c.real);
  }
  EXPECT_EQ(row.column_text(0).error().kind(), AppError::Kind::Storage);
  EXPECT_EQ(*row.column_text(3), "abc");
  EXPECT_EQ(*row.column_blob(4), (std::vector<std::uint8_t>{1, 2}));
  EXPECT_TRUE(row.column_blob(5)->empty());
  EXPECT_EQ(*row.column_optional_text(0), std::nullopt);
  EXPECT_FALSE(row.column_optional_text(1).has_value());  // present but mistyped still fails
}

TEST(SqliteStatement, BindsEmptyTextAndBlobAsValuesNotNull) {
  Connection conn = open_memory();
  auto stmt = conn.prepare("SELECT typeof(?1), typeof(?2), typeof(?3)");
  ASSERT_TRUE(stmt);
  ASSERT_TRUE(bind_all(*stmt, std::string(), std::vector<std::uint8_t>{}, std::optional<std::string>{}));
  ASSERT_EQ(*stmt->step(), Step::Row);
  EXPECT_EQ(*stmt->column_text(0), "text");
  EXPECT_EQ(*stmt->column_text(1), "blob");
  EXPECT_EQ(*stmt->column_text(2), "null");
}

TEST(SqliteConnection, ReportsSqliteTextAsStorage) {
  Connection conn = open_memory();
  auto bad = conn.prepare("SELEC 1");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind(), AppError::Kind::Storage);
  EXPECT_NE(bad.error().text().find("syntax error"), std::string::npos);
  EXPECT_FALSE(conn.prepare("  -- nothing").has_value());
}

TEST(SqliteTransaction, DroppedGuardRollsBack) {
  Connection conn = open_memory();
  ASSERT_TRUE(conn.exec("CREATE TABLE t (x INTEGER)"));
  {
    auto tx = Transaction::begin(conn, Transaction::Mode::Deferred);
    ASSERT_TRUE(tx);
    ASSERT_TRUE(conn.exec("INSERT INTO t VALUES (1)"));
    EXPECT_FALSE(conn.is_autocommit());
  }
  EXPECT_TRUE(conn.is_autocommit());
  auto count = conn.prepare("SELECT count(*) FROM t");
  ASSERT_EQ(*count->step(), Step::Row);
  EXPECT_EQ(*count->column_int64(0), 0);
}

class SqliteCommitFailure : public TempDirTest {};

// COMMIT refused while another connection reads the file in rollback-journal
// mode: SQLite keeps the writer's transaction open. The guard must roll it
// back, or the next BEGIN on the shared connection would fail for good.
TEST_F(SqliteCommitFailure, BusyCommitIsRolledBackAndTheNextWriteWorks) {
  const std::string path = (dir() / "busy.db").string();
  auto writer = Connection::open(path, kStoreOpenFlags);
  auto reader = Connection::open(path, kStoreOpenFlags);
  ASSERT_TRUE(writer && reader);
  ASSERT_TRUE(writer->exec("PRAGMA journal_mode = DELETE; CREATE TABLE t (x INTEGER)"));

  ASSERT_TRUE(reader->exec("BEGIN"));
  auto read = reader->prepare("SELECT count(*) FROM t");
  ASSERT_EQ(*read->step(), Step::Row);  // holds a SHARED lock until reset

  auto tx = Transaction::begin(*writer, Transaction::Mode::Immediate);
  ASSERT_TRUE(tx);
  ASSERT_TRUE(writer->exec("INSERT INTO t VALUES (1)"));
  auto committed = tx->commit();
  ASSERT_FALSE(committed);
  EXPECT_EQ(committed.error().kind(), AppError::Kind::Storage);
  EXPECT_NE(committed.error().text().find("locked"), std::string::npos) << committed.error().text();
  EXPECT_TRUE(writer->is_autocommit());

  ASSERT_TRUE(read->reset());
  ASSERT_TRUE(reader->exec("COMMIT"));
  auto again = Transaction::begin(*writer, Transaction::Mode::Immediate);
  ASSERT_TRUE(again);
  ASSERT_TRUE(writer->exec("INSERT INTO t VALUES (2)"));
  ASSERT_TRUE(again->commit());
  auto rows = writer->prepare("SELECT group_concat(x) FROM t");
  ASSERT_EQ(*rows->step(), Step::Row);
  EXPECT_EQ(*rows->column_text(0), "2");  // the refused row is gone
}

// A deferred foreign-key violation is only found at COMMIT, which then fails
// with the transaction still open.
TEST(SqliteTransaction, DeferredConstraintCommitIsRolledBack) {
  Connection conn = open_memory();
  ASSERT_TRUE(conn.exec(
      "PRAGMA foreign_keys = ON;"
      "CREATE TABLE p (id INTEGER PRIMARY KEY);"
      "CREATE TABLE c (p INTEGER REFERENCES p(id));"));
  auto tx = Transaction::begin(conn, Transaction::Mode::Deferred);
  ASSERT_TRUE(tx);
  ASSERT_TRUE(conn.exec("PRAGMA defer_foreign_keys = ON; INSERT INTO c VALUES (42)"));
  auto committed = tx->commit();
  ASSERT_FALSE(committed);
  EXPECT_NE(committed.error().text().find("FOREIGN KEY"), std::string::npos) << committed.error().text();
  EXPECT_TRUE(conn.is_autocommit());

  auto next = Transaction::begin(conn, Transaction::Mode::Deferred);
  ASSERT_TRUE(next);
  ASSERT_TRUE(conn.exec("INSERT INTO p VALUES (1); INSERT INTO c VALUES (1)"));
  ASSERT_TRUE(next->commit());
  auto rows = conn.prepare("SELECT group_concat(p) FROM c");
  ASSERT_EQ(*rows->step(), Step::Row);
  EXPECT_EQ(*rows->column_text(0), "1");
}

}  // namespace
}  // namespace jorvabel::storage::sqlite
