// A main loop whose jobs wait in an explicit queue until a test runs them,
// so a test sees exactly what was queued and when it takes effect.
#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/main_loop.h"

namespace jorvabel::platform::headless {

class HeadlessMainLoop : public platform::MainLoop {
 public:
  // The constructing thread is the main thread.
  HeadlessMainLoop();

  bool is_main_thread() const override;
  // Queues `job`; Platform "main loop is gone" after quit() or while closed.
  error::Result<void> post(std::function<void()> job) override;
  // Runs jobs as they come until quit().
  int run() override;
  void quit(int status) override;

  // Runs the jobs queued now, and those they queue, on the calling thread;
  // answers how many ran.
  int run_pending();
  // How many jobs wait.
  std::size_t pending() const;
  // While closed, post() fails as it does once the loop has ended.
  void set_closed(bool closed);

 private:
  std::thread::id main_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<std::function<void()>> jobs_;
  bool closed_ = false;
  bool quit_ = false;
  int status_ = 0;
};

}  // namespace jorvabel::platform::headless
