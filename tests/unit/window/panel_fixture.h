// An App on the headless main loop with the headless desktop, a manual
// clock, an in-memory AppState and the panel states registered as start-up
// registers them, both windows made panels with the focus handler wired.
// Events and log records are kept for the assertions.
#pragma once

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <chrono>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "platform/common/xdg_directories.h"
#include "platform/headless/desktop.h"
#include "platform/headless/clock.h"
#include "runtime/app.h"
#include "state/app_state.h"
#include "state/hotkey_recording_state.h"
#include "storage/database/database.h"
#include "support/log.h"
#include "unit/runtime/app_fixture.h"
#include "window/lifecycle/panel_lifecycle_state.h"
#include "window/panel_states.h"
#include "window/panels.h"

namespace jorvabel::error {
// Failed expectations show the error's variant and text.
inline void PrintTo(const AppError& e, std::ostream* os) { *os << e.debug(); }
}  // namespace jorvabel::error

namespace jorvabel::window_testing {

// A main loop that can run again after quit (the shell's GLib loop ends for
// good), with every post counted, so a test can pump it in steps and wait
// until a background job has handed its work to the main thread.
class CountingLoop : public platform::MainLoop {
 public:
  bool is_main_thread() const override { return std::this_thread::get_id() == main_; }
  error::Result<void> post(std::function<void()> job) override {
    {
      std::lock_guard lock(mutex_);
      jobs_.push_back(std::move(job));
      ++posts_;
    }
    ready_.notify_all();
    return {};
  }
  // Runs jobs in order until quit(); jobs left then wait for the next run.
  int run() override {
    std::unique_lock lock(mutex_);
    quit_ = false;
    while (true) {
      ready_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
      if (quit_) return status_;
      auto job = std::move(jobs_.front());
      jobs_.pop_front();
      lock.unlock();
      job();
      lock.lock();
    }
  }
  void quit(int status) override {
    {
      std::lock_guard lock(mutex_);
      quit_ = true;
      status_ = status;
    }
    ready_.notify_all();
  }
  int posts() const {
    std::lock_guard lock(mutex_);
    return posts_;
  }

 private:
  std::thread::id main_ = std::this_thread::get_id();
  mutable std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> jobs_;
  int posts_ = 0;
  bool quit_ = false;
  int status_ = 0;
};

struct PanelFixture {
  support::log::ScopedCapture log;
  std::shared_ptr<CountingLoop> loop = std::make_shared<CountingLoop>();
  std::shared_ptr<testing::RecordedEvents> events = std::make_shared<testing::RecordedEvents>();
  std::shared_ptr<platform::headless::HeadlessClock> clock = std::make_shared<platform::headless::HeadlessClock>();
  platform::headless::HeadlessDesktop desktop{clock};
  std::unique_ptr<runtime::App> app;
  std::shared_ptr<state::AppState> state;
  std::shared_ptr<window::lifecycle::PanelLifecycleState> lifecycle;
  std::shared_ptr<window::QuickSelectionState> quick_selection;
  std::shared_ptr<window::PreviewState> preview;
  std::shared_ptr<state::HotkeyRecordingState> recording;

  // `register_states` false leaves the program as start-up failure mode does.
  explicit PanelFixture(bool register_states = true) {
    platform::Platform p;
    p.main_loop = loop;
    p.events = events;
    p.directories = std::make_shared<platform::common::XdgDirectories>(
        "test.id", [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
    desktop.install(p);
    app = std::make_unique<runtime::App>(std::move(p), std::vector<std::string>{"jorvabel"});
    for (const char* label : {"main", "quick"}) {
      auto w = desktop.windows->window(label);
      EXPECT_TRUE(w->make_panel());
      w->set_focus_handler([this, label](bool focused) { window::handle_focus_event(*app, label, focused); });
    }
    if (!register_states) return;
    auto db = storage::database::Database::in_memory();
    EXPECT_TRUE(db);
    state = std::make_shared<state::AppState>(*db);
    lifecycle = std::make_shared<window::lifecycle::PanelLifecycleState>();
    quick_selection = std::make_shared<window::QuickSelectionState>();
    preview = std::make_shared<window::PreviewState>();
    recording = std::make_shared<state::HotkeyRecordingState>();
    app->states().manage(state, "state::AppState");
    app->states().manage(lifecycle, "window::lifecycle::PanelLifecycleState");
    app->states().manage(quick_selection, "window::QuickSelectionState");
    app->states().manage(preview, "window::PreviewState");
    app->states().manage(recording, "commands::settings::HotkeyRecordingState");
  }

  ~PanelFixture() {
    // Wakes every pending debounce so the pool can stop.
    clock->advance(std::chrono::hours(1));
    app.reset();
  }

  // Runs the main loop until `done` holds (checked between jobs), or fails
  // the test after a deadline.
  bool run_until(const std::function<bool()>& done) {
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    bool held = false;
    std::function<void()> check = [&] {
      if (done()) {
        held = true;
        app->exit(0);
      } else if (std::chrono::steady_clock::now() > until) {
        app->exit(1);
      } else {
        (void)app->post(check);
      }
    };
    (void)app->post(check);
    loop->run();
    return held;
  }

  // Moves the clock and runs the main loop until the debounce jobs woken by
  // it (`woken` of them) have posted their re-checks and those have run.
  void advance_debounce(std::chrono::milliseconds by, int woken) {
    int posts_before = loop->posts();
    clock->advance(by);
    // Each check job posts itself again; count the re-check posts apart by
    // waiting for the sleepers to leave and the post counter to move.
    EXPECT_TRUE(testing::wait_until([&] { return clock->sleepers() == 0 && loop->posts() >= posts_before + woken; }));
    EXPECT_TRUE(run_until([] { return true; }));
  }

  // Waits until `count` debounce jobs are asleep on the clock.
  void await_sleepers(int count) {
    EXPECT_TRUE(testing::wait_until([&] { return clock->sleepers() == count; }));
  }

  std::vector<std::string> messages() const {
    std::vector<std::string> out;
    for (const auto& r : log.sink().records()) out.push_back(r.message);
    return out;
  }
  bool logged(std::string_view message) const {
    auto m = messages();
    return std::find(m.begin(), m.end(), message) != m.end();
  }
  std::vector<std::pair<std::string, std::string>> sent() const { return events->events(); }
  bool visible(const char* label) { return desktop.windows->headless(label)->snapshot().visible; }
  window::lifecycle::PanelPhase phase(const char* label) const { return lifecycle->get(label).phase; }
};

inline const std::pair<std::string, std::string> kDefaultRequest{
    "main_panel_shown", R"({"selectedId":null,"settings":false,"permissionGuide":false})"};

}  // namespace jorvabel::window_testing
