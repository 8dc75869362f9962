/*
 * Turns application errors into replies and compares what the page receives with what the log
 * keeps.
 */
#include "commands/reply.h"

#include <gtest/gtest.h>

#include "support/log.h"

namespace jorvabel::commands {
namespace {

// Every AppError that reaches a page leaves exactly one ERROR line behind
// and answers {"code": ...} only.
TEST(ReplyTest, AnAppErrorLogsOneLineThenAnswersTheCodeOnly) {
  // The page never sees the detail. For the hotkey error the log message includes it, while for
  // the storage error "disk full" appears in neither the answer nor the message.
  struct Case {
    error::AppError error;
    std::string answer, log_message;
  } cases[] = {
      {error::AppError::not_found(), R"({"code":"NOT_FOUND"})", "IPC error NOT_FOUND"},
      {error::AppError::storage("disk full"), R"({"code":"STORAGE_ERROR"})", "IPC error STORAGE_ERROR"},
      {error::AppError::hotkey_unavailable("already registered"), R"({"code":"HOTKEY_UNAVAILABLE"})",
       "IPC error HOTKEY_UNAVAILABLE: global-shortcut plugin: already registered"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    // Created anew for each row, so the count of one record covers this reply alone.
    support::log::ScopedCapture capture;
    const Reply reply = Reply::app_error(c.error);
    EXPECT_FALSE(reply.ok);
    EXPECT_EQ(reply.json, c.answer);
    const auto records = capture.sink().records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].level, support::log::Level::Error);
    EXPECT_EQ(records[0].target, "jorvabel_lib::error");
    EXPECT_EQ(records[0].message, c.log_message);
    const auto lines = capture.lines();
    // The rendered line is checked by its end only, which leaves whatever precedes the target out
    // of the comparison.
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines[0].ends_with("[jorvabel_lib::error][ERROR] " + c.log_message)) << lines[0];
  }
}

}  // namespace
}  // namespace jorvabel::commands
