// The capture workflow behind the handler: storing with de-duplication,
// retention after each capture, and the "history_changed" event only when
// everything succeeded.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "unit/clipboard/system/capture_fixture.h"
#include "state/app_state.h"
#include "support/json.h"
#include "unit/preview/preview_fixture.h"
#include "workflows/capture/capture.h"

namespace jorvabel::capture_testing {
namespace {

using namespace std::chrono_literals;

// Runs the real handler and workflow over headless parts: a pasteboard the test fills, an
// in-memory database and a temporary directory for previews. The sender passed to the workflow
// appends to events_, so a test sees just what would have been sent, in order.
class CaptureWorkflowTest : public tests::common::TempDirTest {
 protected:
  void SetUp() override {
    TempDirTest::SetUp();
    directories_ = std::make_shared<preview_testing::TestDirectories>(dir());
    state_ = std::make_unique<state::AppState>(storage::database::Database::in_memory().value());
    // The lambda reads directories_ and state_ when a capture happens, so both must be set before
    // the first copy().
    auto callback = std::make_shared<const clipboard::system::CaptureCallback>([this](history::model::NewClip clip) {
      return workflows::capture::capture(
          *directories_, [this](std::string_view name, std::string payload) { events_.emplace_back(name, payload); },
          state_->history_runtime, state_->settings_service, clip);
    });
    // Each capture one second after the one before.
    handler_ = std::make_unique<clipboard::system::CaptureHandler>(
        *pasteboard_->open(), std::make_shared<clipboard::source::FixedSourceApp>(), callback,
        [this] { return now_ += 1s; });
  }

  // Calls the handler directly, with no watcher or waiting, so events_ and the store can be
  // checked as soon as this returns.
  void copy(std::string_view text) {
    pasteboard_->set_contents({typed("UTF8_STRING", text)});
    handler_->on_clipboard_change();
  }
  // Changes one field of the stored record and keeps the rest. It writes with set_internal, which
  // takes the small limit of 1 these tests need; a settings save accepts only null, 100, 500, 1000
  // or 5000.
  void set_limit(std::optional<std::uint32_t> limit) {
    auto settings = state_->settings_service.get_stored().value();
    settings.history_limit = limit;
    ASSERT_TRUE(state_->settings_service.set_internal(settings));
  }
  // A missing event makes at() throw, and a null latest_id makes get throw, so either fails the
  // test.
  std::string event_id(std::size_t i) {
    return nlohmann::json::parse(events_.at(i).second).at("latest_id").get<std::string>();
  }
  error::Result<history::model::ClipDetail> clip(const std::string& id) {
    return state_->history_runtime.with_current(
        [&](const state::HistoryEnvironment& env) { return env.history_service.get(id); });
  }

  // Real time: retention compares last use with the present.
  support::rfc3339::Timestamp now_ = support::rfc3339::now();
  std::shared_ptr<preview_testing::TestDirectories> directories_;
  std::unique_ptr<state::AppState> state_;
  std::shared_ptr<platform::headless::HeadlessPasteboard> pasteboard_ =
      std::make_shared<platform::headless::HeadlessPasteboard>();
  std::unique_ptr<clipboard::system::CaptureHandler> handler_;
  std::vector<std::pair<std::string, std::string>> events_;
  support::log::ScopedCapture log_;
};

TEST_F(CaptureWorkflowTest, SameTextTwiceIsOneClipUsedLaterWithTwoEventsOfItsId) {
  copy("same");
  ASSERT_EQ(events_.size(), 1u);
  // Read before the second copy, because that copy updates the same clip and the earlier time
  // would be lost.
  const auto first = clip(event_id(0)).value();
  copy("same");
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0].first, "history_changed");
  EXPECT_EQ(events_[1].first, "history_changed");
  EXPECT_EQ(event_id(1), event_id(0));
  const auto second = clip(event_id(1)).value();
  EXPECT_GT(second.summary.last_used_at, first.summary.last_used_at);
  EXPECT_EQ(events_[0].second, R"({"latest_id":")" + event_id(0) + R"("})");
}

TEST_F(CaptureWorkflowTest, RetentionRunsAfterEveryCapture) {
  set_limit(1);
  copy("one");
  copy("two");
  // The first clip's event went out while it was still stored; only the second capture pushed it
  // over the limit.
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_FALSE(clip(event_id(0)).has_value());  // beyond the limit of one
  EXPECT_TRUE(clip(event_id(1)).has_value());
}

TEST_F(CaptureWorkflowTest, RetentionFailureKeepsTheClipButSendsNothing) {
  set_limit(1);
  copy("one");
  // Set after "one" is stored, so that the second capture is the first to fail.
  directories_->fail_cache = true;  // the candidate's preview files cannot be found
  copy("two");
  // The single event is the one for "one".
  EXPECT_EQ(events_.size(), 1u);
  std::vector<std::string> warnings;
  for (const auto& line : log_.lines()) {
    if (line.find("[WARN]") != std::string::npos) warnings.push_back(line);
  }
  ASSERT_EQ(warnings.size(), 1u);
  EXPECT_TRUE(warnings[0].ends_with("[WARN] clipboard capture failed: Platform integration failed: no cache directory"))
      << warnings[0];
  // No cutoff and a limit of 0 make both clips candidates, so the list's size counts what is
  // stored.
  auto count = state_->database->cleanup_candidate_ids(std::nullopt, 0);
  ASSERT_TRUE(count.has_value());
  EXPECT_EQ(count->size(), 2u);  // both clips are still stored
}

}  // namespace
}  // namespace jorvabel::capture_testing
