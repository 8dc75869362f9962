/*
 * Checks the forms an AppError can take: its code, display text, debug form, the JSON answer for
 * the front end and the message for the log. One table of errors with their expected forms drives
 * the first two tests, so display text and IPC answer are checked against the same values. The
 * later tests cover errors built from SQLite and JSON failures, both of which become storage
 * errors. The SQLite tests share a fixture that gives each of them its own in-memory database.
 */
#include "error/app_error.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>

#include "support/log.h"

namespace jorvabel::error {
namespace {

// One error with the forms expected of it; code also labels the row in failure output.
struct Case {
  AppError error;
  AppError::Kind kind;
  std::string code;
  std::string display;
  std::string log_message;
};

// The table is kept by hand: a new kind is tested by the loops below once it has a row here.
std::vector<Case> every_variant() {
  using K = AppError::Kind;
  // The two hotkey rows differ. hotkey() takes the code itself as its argument and has a fixed
  // display text, while hotkey_unavailable() has a fixed code and puts its argument in the text.
  // The latter is also the one row whose log message says more than the code.
  return {
      {AppError::not_found(), K::NotFound, "NOT_FOUND", "The requested item was not found", "IPC error NOT_FOUND"},
      {AppError::validation("bad page"), K::Validation, "VALIDATION_ERROR", "The request is invalid: bad page",
       "IPC error VALIDATION_ERROR"},
      {AppError::storage("disk I/O error"), K::Storage, "STORAGE_ERROR", "Storage operation failed: disk I/O error",
       "IPC error STORAGE_ERROR"},
      {AppError::database_too_new(12, 11), K::DatabaseTooNew, "DATABASE_TOO_NEW",
       "Database schema 12 requires storage version 11 or newer; upgrade Jorvabel. Your data has been preserved.",
       "IPC error DATABASE_TOO_NEW"},
      {AppError::database_invalid("missing table clips"), K::DatabaseInvalid, "DATABASE_INVALID",
       "Database structure is not supported: missing table clips. Your data has been preserved.",
       "IPC error DATABASE_INVALID"},
      {AppError::database_in_use(), K::DatabaseInUse, "DATABASE_IN_USE",
       "The database is in use by another Jorvabel instance. Close it and try again.", "IPC error DATABASE_IN_USE"},
      {AppError::clipboard("no item"), K::Clipboard, "CLIPBOARD_ERROR", "Clipboard operation failed: no item",
       "IPC error CLIPBOARD_ERROR"},
      {AppError::platform("no window"), K::Platform, "PLATFORM_ERROR", "Platform integration failed: no window",
       "IPC error PLATFORM_ERROR"},
      {AppError::hotkey("HOTKEY_DUPLICATE_MODIFIER"), K::Hotkey, "HOTKEY_DUPLICATE_MODIFIER",
       "Hotkey validation failed", "IPC error HOTKEY_DUPLICATE_MODIFIER"},
      {AppError::hotkey_unavailable("already registered"), K::HotkeyUnavailable, "HOTKEY_UNAVAILABLE",
       "Hotkey unavailable: already registered",
       "IPC error HOTKEY_UNAVAILABLE: global-shortcut plugin: already registered"},
  };
}

TEST(AppError, EachVariantHasItsCodeAndDisplayText) {
  for (const auto& c : every_variant()) {
    SCOPED_TRACE(c.code);
    EXPECT_EQ(c.error.kind(), c.kind);
    EXPECT_EQ(c.error.code(), c.code);
    EXPECT_EQ(c.error.message(), c.display);
    // Formatting through fmt must give the same text as message().
    EXPECT_EQ(fmt::format("{}", c.error), c.display);
  }
}

// The answer names the code only; its log line (written by the command
// layer, commands/reply_test.cpp) carries the rest. The error layer logs nothing.
TEST(AppError, IpcErrorAnswersTheCodeOnlyAndNamesItsLogLine) {
  for (const auto& c : every_variant()) {
    SCOPED_TRACE(c.code);
    // A new capture for each row, opened before the calls below, so any record found in it came
    // from this row's error.
    support::log::ScopedCapture capture;
    // Doubled braces print as single ones, so the first row expects {"code":"NOT_FOUND"}.
    // Comparing the whole text rules out any further field, such as the detail.
    EXPECT_EQ(support::json::write(c.error.to_ipc_error()), fmt::format(R"({{"code":"{}"}})", c.code));
    EXPECT_EQ(c.error.ipc_log_message(), c.log_message);
    EXPECT_TRUE(capture.sink().records().empty());
  }
}

// The code passed in must come back in the answer and the log message, while the display text
// stays the same for all four.
TEST(AppError, EveryHotkeyCodeReachesTheFrontEndButNotTheDisplayText) {
  for (std::string code : {"HOTKEY_INVALID_FORMAT", "HOTKEY_MISSING_MODIFIER", "HOTKEY_UNSUPPORTED_KEY",
                           "HOTKEY_DUPLICATE_MODIFIER"}) {
    SCOPED_TRACE(code);
    support::log::ScopedCapture capture;
    const AppError e = AppError::hotkey(code);
    EXPECT_EQ(e.message(), "Hotkey validation failed");
    EXPECT_EQ(e.to_ipc_error(), support::json::Value(support::json::Object{{"code", support::json::Value(code)}}));
    EXPECT_EQ(e.ipc_log_message(), "IPC error " + code);
  }
}

// A variant without values prints its bare name, one with two values prints them by field name,
// and one with a text prints it quoted.
TEST(AppError, DebugFormNamesTheVariantAndItsValues) {
  EXPECT_EQ(AppError::not_found().debug(), "NotFound");
  EXPECT_EQ(AppError::database_in_use().debug(), "DatabaseInUse");
  EXPECT_EQ(AppError::database_too_new(12, 11).debug(), "DatabaseTooNew { version: 12, required: 11 }");
  // Quotes and the line break come out as backslash escapes, so the debug form stays on one line.
  EXPECT_EQ(AppError::storage("say \"no\"\n").debug(), "Storage(\"say \\\"no\\\"\\n\")");
  EXPECT_EQ(AppError::hotkey("HOTKEY_INVALID_FORMAT").debug(), "Hotkey(\"HOTKEY_INVALID_FORMAT\")");
}

class SqliteError : public ::testing::Test {
 protected:
  // A failed ASSERT here keeps the test body from running, so the tests can rely on an open
  // connection. TearDown() still runs, and sqlite3_close() accepts a null handle.
  void SetUp() override { ASSERT_EQ(sqlite3_open(":memory:", &db_), SQLITE_OK); }
  void TearDown() override { sqlite3_close(db_); }
  sqlite3* db_ = nullptr;
};

TEST_F(SqliteError, CarriesTheConnectionsMessage) {
  // Stays null when preparing fails, so there is no statement to finalize.
  sqlite3_stmt* stmt = nullptr;
  const int rc = sqlite3_prepare_v2(db_, "SELEC 1", -1, &stmt, nullptr);
  ASSERT_NE(rc, SQLITE_OK);
  // The message belongs to the connection and the next SQLite call on it may replace it, so the
  // error is built straight after the failure.
  const AppError e = AppError::from_sqlite(db_, rc);
  EXPECT_EQ(e.kind(), AppError::Kind::Storage);
  // text() is the bare detail; message() would put "Storage operation failed: " before it.
  EXPECT_EQ(e.text(), "near \"SELEC\": syntax error");
  EXPECT_EQ(e.code(), "STORAGE_ERROR");
}

TEST_F(SqliteError, FallsBackToTheCodesTextWithoutAConnectionOrMessage) {
  // Without a connection the text comes from the result code alone.
  EXPECT_EQ(AppError::from_sqlite(nullptr, SQLITE_BUSY).text(), "database is locked");
  // The connection's last call succeeded, so its own message would read "not an error".
  EXPECT_EQ(AppError::from_sqlite(db_, SQLITE_CONSTRAINT).text(), "constraint failed");
}

TEST(AppError, JsonErrorsBecomeStorageWithTheirText) {
  const AppError e = AppError::from_json("syntax error at line 1 column 2");
  EXPECT_EQ(e.kind(), AppError::Kind::Storage);
  EXPECT_EQ(e.message(), "Storage operation failed: syntax error at line 1 column 2");
}

}  // namespace
}  // namespace jorvabel::error
