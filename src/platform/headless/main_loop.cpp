/*
 * Queues jobs from any thread and runs them in order on the thread that calls run or run_pending.
 * run blocks until quit, while run_pending returns once the queue is empty.
 */
#include "platform/headless/main_loop.h"

#include <utility>

namespace jorvabel::platform::headless {

// The constructing thread counts as the main thread, whichever thread later calls run.
HeadlessMainLoop::HeadlessMainLoop() : main_(std::this_thread::get_id()) {}

bool HeadlessMainLoop::is_main_thread() const { return std::this_thread::get_id() == main_; }

error::Result<void> HeadlessMainLoop::post(std::function<void()> job) {
  {
    std::lock_guard lock(mutex_);
    if (closed_ || quit_) return std::unexpected(error::AppError::platform("main loop is gone"));
    jobs_.push_back(std::move(job));
  }
  wake_.notify_all();
  return {};
}

int HeadlessMainLoop::run() {
  while (true) {
    std::function<void()> job;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [&] { return quit_ || !jobs_.empty(); });
      // Quit is tested before the queue, so jobs still waiting are left there; quit_ is not reset,
      // so a later run returns at once.
      if (quit_) return status_;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    // Run without the lock, so a job may itself post or quit.
    job();
  }
}

void HeadlessMainLoop::quit(int status) {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
    status_ = status;
  }
  wake_.notify_all();
}

int HeadlessMainLoop::run_pending() {
  int ran = 0;
  while (true) {
    std::function<void()> job;
    {
      std::lock_guard lock(mutex_);
      // quit_ is not consulted, so jobs left behind by quit can still be run here. Jobs posted by
      // a running job are run and counted too.
      if (jobs_.empty()) return ran;
      job = std::move(jobs_.front());
      jobs_.pop_front();
    }
    job();
    ++ran;
  }
}

std::size_t HeadlessMainLoop::pending() const {
  std::lock_guard lock(mutex_);
  return jobs_.size();
}

void HeadlessMainLoop::set_closed(bool closed) {
  std::lock_guard lock(mutex_);
  // Affects post only; jobs already queued still run.
  closed_ = closed;
}

}  // namespace jorvabel::platform::headless
