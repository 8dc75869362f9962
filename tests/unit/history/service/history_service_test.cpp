// The history service: the detail text cut, errors passing through, the
// lifecycle mutex shared by copies (writes in order, reads never waiting)
// and its poisoning.
#include <future>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "history/service/history_service.h"
#include "storage/sqlite/statement.h"
#include "support/unicode.h"
#include "unit/state/service_fixture.h"

namespace jorvabel::history::service {
namespace {

using error::AppError;
using services_testing::text_clip;

// n counts repetitions, not bytes: 100,002 copies of a four-byte character make 400,008 bytes.
std::string repeat(std::string_view unit, std::size_t n) {
  std::string out;
  out.reserve(unit.size() * n);
  for (std::size_t i = 0; i < n; ++i) out += unit;
  return out;
}

// The database is shared between the fixture and the service, so a test can look at the rows
// behind the service's back. db has to stay declared before service: members are initialised in
// declaration order, and service is built from db.
class HistoryServiceTest : public ::testing::Test {
 protected:
  HistoryServiceTest() : db(services_testing::memory_database()), service(db) {}

  // Counts rows by SQL on the database itself, without going through the service, so it also works
  // while the lifecycle mutex is held or poisoned. The fallback of -1 can never be mistaken for a
  // real count.
  std::int64_t clip_count() {
    auto conn = db->connection_for_tests();
    EXPECT_TRUE(conn.has_value());
    auto stmt = (*conn)->prepare("SELECT count(*) FROM clips");
    // The step inside this expectation is what fetches the row; without it there would be no
    // column to read below.
    EXPECT_TRUE(stmt.has_value() && stmt->step().has_value());
    return stmt->column_int64(0).value_or(-1);
  }

  std::shared_ptr<storage::database::Database> db;
  HistoryService service;
};

struct CutCase {
  const char* name;
  std::string text;
  std::string shown;
};
// googletest finds this by argument lookup and prints the case name. For a type without a printer
// it would fall back to the object's raw bytes.
void PrintTo(const CutCase& c, std::ostream* os) { *os << c.name; }

class TextCutTest : public HistoryServiceTest, public ::testing::WithParamInterface<CutCase> {};

TEST_P(TextCutTest, DetailTextIsCutAtTheLimit) {
  auto clip = text_clip(GetParam().text, "cut");
  // Counts the scalar values of the uncut text, 100,002 in the four-byte case. The same number
  // must come back from get although the text shown there is shorter.
  clip.metadata.char_count = support::unicode::scalar_count(GetParam().text);
  auto id = service.capture(clip);
  ASSERT_TRUE(id.has_value()) << id.error().message();
  auto detail = service.get(*id);
  ASSERT_TRUE(detail.has_value());
  ASSERT_TRUE(detail->plain_text.has_value());
  // Compared inside EXPECT_TRUE so that a failure prints a byte count instead of two texts of
  // 100,000 characters or more.
  EXPECT_TRUE(*detail->plain_text == GetParam().shown) << "got " << detail->plain_text->size() << " bytes";
  // The metadata still gives the full length.
  EXPECT_EQ(detail->summary.metadata.char_count, clip.metadata.char_count);
}

// The ellipsis comes on top of the limit: a cut text holds 100,000 characters plus one, which is
// 200,003 bytes in the two-byte case. Case names become test names, so they are kept to letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Lengths, TextCutTest,
    ::testing::Values(
        CutCase{"ascii_100000_whole", std::string(100'000, 'a'), std::string(100'000, 'a')},
        CutCase{"ascii_100001_cut", std::string(100'001, 'a'), std::string(100'000, 'a') + "\u2026"},
        // Two-byte characters: the limit counts characters, and the cut never
        // splits one (200,000 bytes stay, not 100,000).
        CutCase{"two_byte_100000_whole", repeat("\u00e9", 100'000), repeat("\u00e9", 100'000)},
        CutCase{"two_byte_100001_cut", repeat("\u00e9", 100'001), repeat("\u00e9", 100'000) + "\u2026"},
        CutCase{"four_byte_100002_cut", repeat("\U0001F600", 100'002), repeat("\U0001F600", 100'000) + "\u2026"}),
    [](const auto& param_info) { return std::string(param_info.param.name); });

TEST_F(HistoryServiceTest, ClipWithoutTextHasNoText) {
  auto clip = text_clip("picture", "image");
  clip.content_type = model::ContentType::Image;
  clip.plain_text = std::nullopt;
  auto id = service.capture(clip);
  ASSERT_TRUE(id.has_value());
  auto detail = service.get(*id);
  ASSERT_TRUE(detail.has_value());
  EXPECT_EQ(detail->plain_text, std::nullopt);
}

TEST_F(HistoryServiceTest, DatabaseAnswersPassThrough) {
  const std::string unknown = "00000000-0000-7000-8000-000000000000";
  EXPECT_EQ(service.get(unknown).error(), AppError::not_found());
  EXPECT_EQ(service.set_favorite(unknown, true).error(), AppError::not_found());
  // Unlike get and set_favorite, mark_used does not treat an unknown id as an error: it succeeds
  // with false.
  auto touched = service.mark_used(unknown, true);
  ASSERT_TRUE(touched.has_value());
  EXPECT_FALSE(*touched);

  auto id = service.capture(text_clip("hello", "hello"));
  ASSERT_TRUE(id.has_value());
  EXPECT_EQ(service.capture(text_clip("hello", "hello")), id);  // de-duplicated by hash
  EXPECT_TRUE(service.set_favorite(*id, true).has_value());
  EXPECT_EQ(service.mark_used(*id, false), true);
  auto detail = service.get(*id);
  ASSERT_TRUE(detail.has_value());
  EXPECT_TRUE(detail->summary.is_favorite);
}

// The guard's destructor runs while the exception is in flight, and that is what poisons the
// mutex; a guard released normally, as in the last test, leaves it usable. The throw therefore has
// to stay inside the guard's scope.
void poison(const HistoryService& service) {
  try {
    auto guard = service.lock_lifecycle();
    ASSERT_TRUE(guard.has_value());
    throw std::runtime_error("failure while holding the lifecycle guard");
  } catch (const std::runtime_error&) {
    // The unwinding guard has poisoned the mutex; that is the point.
  }
}

TEST_F(HistoryServiceTest, PoisonedLifecycleStopsWritesOfEveryCopyButNotReads) {
  auto id = service.capture(text_clip("kept", "kept"));
  ASSERT_TRUE(id.has_value());
  // Copied before the poisoning, so the errors below show that both copies use one mutex and not
  // that a poisoned state was copied along.
  HistoryService copy = service;
  poison(service);

  const AppError poisoned = AppError::storage("history lifecycle lock poisoned");
  EXPECT_EQ(copy.lock_lifecycle().error(), poisoned);
  EXPECT_EQ(copy.capture(text_clip("new", "new")).error(), poisoned);
  EXPECT_EQ(copy.mark_used(*id, true).error(), poisoned);
  EXPECT_EQ(copy.set_favorite(*id, true).error(), poisoned);
  // Still just "kept": the refused capture wrote no row.
  EXPECT_EQ(clip_count(), 1);
  EXPECT_TRUE(copy.get(*id).has_value());

  // A service made afresh over the same database has its own mutex.
  EXPECT_TRUE(HistoryService(db).capture(text_clip("new", "new")).has_value());
}

// While one copy holds the lifecycle mutex, captures through two other
// copies wait (and then run one after the other), while a get on a fourth
// thread goes through.
TEST_F(HistoryServiceTest, CapturesThroughCopiesSerialiseAndGetDoesNotWait) {
  auto existing = service.capture(text_clip("existing", "existing"));
  ASSERT_TRUE(existing.has_value());

  // An optional lets the guard outlive the block below and be released at a chosen point. What is
  // left in the block after the move is destroyed there without freeing the mutex.
  std::optional<HistoryService::LifecycleGuard> held;
  {
    auto guard = service.lock_lifecycle();
    ASSERT_TRUE(guard.has_value());
    held.emplace(std::move(*guard));
  }
  services_testing::Events events;
  // Each thread owns its copy of the service, but events is held by reference, so both threads
  // must be joined before it goes out of scope.
  auto capture_on_thread = [&](HistoryService copy, std::string key) {
    return std::thread([&events, copy, key] {
      events.signal(key + " started");
      EXPECT_TRUE(copy.capture(text_clip(key, key)).has_value());
      events.signal(key + " done");
    });
  };
  std::thread first = capture_on_thread(service, "first");
  std::thread second = capture_on_thread(service, "second");
  ASSERT_TRUE(events.wait_for("first started"));
  ASSERT_TRUE(events.wait_for("second started"));

  HistoryService reader_copy = service;
  // The async policy is needed: a deferred call would not start by itself, and wait_for would
  // answer deferred instead of ready.
  auto reader = std::async(std::launch::async, [&] { return reader_copy.get(*existing); });
  ASSERT_EQ(reader.wait_for(services_testing::kDeadline), std::future_status::ready);
  EXPECT_TRUE(reader.get().has_value());
  EXPECT_FALSE(events.has("first done"));
  EXPECT_FALSE(events.has("second done"));
  EXPECT_EQ(clip_count(), 1);

  // Must come before the joins, as both threads are blocked until the guard is gone.
  held.reset();
  EXPECT_TRUE(events.wait_for("first done"));
  EXPECT_TRUE(events.wait_for("second done"));
  first.join();
  second.join();
  EXPECT_EQ(clip_count(), 3);
}

}  // namespace
}  // namespace jorvabel::history::service
