/*
 * Exercises the log from the calls that create records to the formatted lines. The sinks are
 * shared by the whole process, so tests that log install a capture and must put the earlier sinks
 * back. Records pass a level filter before they reach a sink.
 */
#include "support/log.h"

#include <gtest/gtest.h>

#include <regex>
#include <thread>

namespace jorvabel::support::log {
namespace {

using namespace std::chrono;

// The 987 milliseconds are cut off, not rounded up: the line says 05, not 06.
TEST(Log, LineHoldsUtcDateTimeTargetLevelAndMessage) {
  const Record r{sys_days{2026y / 1 / 2} + 3h + 4min + 5s + 987ms, Level::Warn, "jorvabel_lib::storage::backup",
                 "backup failed"};
  EXPECT_EQ(format_line(r), "[2026-01-02][03:04:05][jorvabel_lib::storage::backup][WARN] backup failed");
}

TEST(Log, LevelWords) {
  EXPECT_EQ(level_word(Level::Error), "ERROR");
  EXPECT_EQ(level_word(Level::Warn), "WARN");
  EXPECT_EQ(level_word(Level::Info), "INFO");
  EXPECT_EQ(level_word(Level::Debug), "DEBUG");
  EXPECT_EQ(level_word(Level::Trace), "TRACE");
}

TEST(Log, RecordsBelowInfoAreDropped) {
  ScopedCapture capture;
  error("jorvabel_lib::t", "e {}", 1);
  warn("jorvabel_lib::t", "w");
  info("jorvabel_lib::t", "i");
  debug("jorvabel_lib::t", "d");
  write(Level::Trace, "jorvabel_lib::t", "t");
  const auto records = capture.sink().records();
  ASSERT_EQ(records.size(), 3u);
  EXPECT_EQ(records[0].message, "e 1");
  EXPECT_EQ(records[1].level, Level::Warn);
  EXPECT_EQ(records[2].level, Level::Info);
  // The time comes from the real clock, so only its shape can be checked; the rest must match
  // exactly.
  const std::regex form(R"(\[\d{4}-\d{2}-\d{2}\]\[\d{2}:\d{2}:\d{2}\]\[jorvabel_lib::t\]\[ERROR\] e 1)");
  EXPECT_TRUE(std::regex_match(capture.lines()[0], form)) << capture.lines()[0];
}

TEST(Log, CaptureRestoresThePreviousSinks) {
  auto outer = std::make_shared<CaptureSink>();
  const auto saved = sinks();
  set_sinks({outer});
  {
    ScopedCapture inner;
    info("jorvabel_lib::t", "inside");
    EXPECT_EQ(inner.lines().size(), 1u);
  }
  info("jorvabel_lib::t", "after");
  // Restore the sinks before the assertion, which returns on failure and would otherwise leave
  // this test's sink installed for later tests.
  set_sinks(saved);
  // A single record shows that the inner capture replaced the outer sink instead of adding to it.
  ASSERT_EQ(outer->records().size(), 1u);
  EXPECT_EQ(outer->records()[0].message, "after");
}

TEST(Log, LinesFromManyThreadsStayWhole) {
  ScopedCapture capture;
  constexpr int kThreads = 8;
  constexpr int kEach = 200;
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([t] {
      for (int i = 0; i < kEach; ++i) info("jorvabel_lib::t", "thread {} record {}", t, i);
    });
  }
  // Join before reading, so that all 1600 records have been logged when they are counted.
  for (auto& th : threads) th.join();
  const auto lines = capture.lines();
  ASSERT_EQ(lines.size(), static_cast<std::size_t>(kThreads * kEach));
  // Thread numbers run from 0 to 7, so one digit is enough; raising the thread count above 10
  // needs a wider pattern. Order between threads is not checked.
  const std::regex form(R"(\[[^\]]+\]\[[^\]]+\]\[jorvabel_lib::t\]\[INFO\] thread \d record \d+)");
  for (const auto& line : lines) ASSERT_TRUE(std::regex_match(line, form)) << line;
}

}  // namespace
}  // namespace jorvabel::support::log
