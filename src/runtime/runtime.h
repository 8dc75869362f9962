// The async run time: worker threads for asynchronous commands, and a
// separate blocking pool for work that reads files, runs tools, sleeps or
// waits (asset reads, the paste sequence, the blur debounce). A worker only
// ever waits for a blocking job; the job itself never runs on a worker.
#pragma once

#include <cstddef>
#include <functional>
#include <future>
#include <memory>
#include <type_traits>

#include <fmt/format.h>

#include "error/app_error.h"
#include "runtime/panic.h"
#include "runtime/thread_pool.h"

namespace jorvabel::runtime {

class Runtime {
 public:
  explicit Runtime(std::size_t workers = 4, std::size_t blocking_threads = 32);
  // Stops the workers first (they may wait on blocking jobs), then the pool.
  ~Runtime();
  Runtime(const Runtime&) = delete;
  Runtime& operator=(const Runtime&) = delete;

  // Starts `task` on a worker; false once the run time is shutting down.
  bool spawn(std::function<void()> task);
  // Starts `job` on the blocking pool without waiting; false when shutting down.
  bool spawn_blocking(std::function<void()> job);

  void shutdown();

 private:
  ThreadPool workers_;
  ThreadPool blocking_;
};

// Runs `job` (answering T) on the blocking pool and waits for its end.
// Answers the job's value; a job that panicked, or could not be started,
// answers Platform with the join failure's text. Call from a worker or any
// other thread but the blocking pool's own.
template <class F, class T = std::invoke_result_t<F&>>
error::Result<T> run_blocking(Runtime& runtime, F job) {
  auto promise = std::make_shared<std::promise<T>>();
  auto future = promise->get_future();
  bool started = runtime.spawn_blocking([promise, job = std::move(job)]() mutable {
    try {
      if constexpr (std::is_void_v<T>) {
        job();
        promise->set_value();
      } else {
        promise->set_value(job());
      }
    } catch (...) {
      auto error = std::current_exception();
      log_panic(error);
      promise->set_exception(error);
    }
  });
  if (!started) return std::unexpected(error::AppError::platform("task was cancelled"));
  try {
    if constexpr (std::is_void_v<T>) {
      future.get();
      return {};
    } else {
      return future.get();
    }
  } catch (...) {
    return std::unexpected(
        error::AppError::platform(fmt::format("task panicked: {}", panic_message(std::current_exception()))));
  }
}

}  // namespace jorvabel::runtime
