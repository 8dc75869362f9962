// An App on the headless main loop with events recorded, for the run-time, window and command tests.
#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "platform/common/xdg_directories.h"
#include "platform/headless/glib_main_loop.h"
#include "runtime/app.h"

namespace jorvabel::testing {

// The lock lets one thread deliver events while another reads them.
class RecordedEvents : public platform::EventSink {
 public:
  error::Result<void> deliver(std::string_view name, std::string_view payload) override {
    std::lock_guard lock(mutex_);
    // Name and payload are copied because the views need not outlive the call.
    events_.emplace_back(std::string(name), std::string(payload));
    return {};
  }
  std::vector<std::pair<std::string, std::string>> events() const {
    std::lock_guard lock(mutex_);
    // Readers get a copy, so they can walk it without the lock while further events arrive.
    return events_;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<std::pair<std::string, std::string>> events_;
};

// The loop and the events are declared before the app, so they exist when the constructor uses
// them and are destroyed after it.
struct AppFixture {
  std::shared_ptr<platform::headless::GlibMainLoop> loop = std::make_shared<platform::headless::GlibMainLoop>();
  std::shared_ptr<RecordedEvents> events = std::make_shared<RecordedEvents>();
  std::unique_ptr<runtime::App> app;

  AppFixture() {
    platform::Platform p;
    p.main_loop = loop;
    p.events = events;
    // The lookup finds no variable, so the directories do not depend on the environment of the
    // test run.
    p.directories = std::make_shared<platform::common::XdgDirectories>(
        "test.id", [](std::string_view) -> std::optional<std::string> { return std::nullopt; });
    app = std::make_unique<runtime::App>(std::move(p), std::vector<std::string>{"jorvabel"});
  }
};

// Waits for `done` with a deadline; answers whether it held in time.
template <class Pred>
bool wait_until(Pred done, std::chrono::milliseconds deadline = std::chrono::seconds(5)) {
  auto until = std::chrono::steady_clock::now() + deadline;
  // The condition is tried before the clock, so it is checked at least once even with a deadline
  // of zero. It runs on the calling thread, over and over.
  while (!done()) {
    if (std::chrono::steady_clock::now() > until) return false;
    std::this_thread::yield();
  }
  return true;
}

}  // namespace jorvabel::testing
