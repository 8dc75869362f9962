// A pool of named threads that run queued tasks in order of submission. A new
// thread is started when a task arrives and every thread is busy, up to
// `max_threads`; threads stay until the pool is stopped. A task that throws
// is logged as a panic and the thread goes on with the next task.
#pragma once

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace jorvabel::runtime {

class ThreadPool {
 public:
  ThreadPool(std::string name, std::size_t max_threads);
  // Stops the pool: waits for the tasks already queued, then joins.
  ~ThreadPool();
  ThreadPool(const ThreadPool&) = delete;
  ThreadPool& operator=(const ThreadPool&) = delete;

  // Queues `task`; false (and the task is dropped) once the pool is stopping.
  bool submit(std::function<void()> task);

  // Runs the queued tasks to their end and joins every thread; later submits
  // fail. Must not be called from a pool thread.
  void stop();

 private:
  void work();

  std::string name_;
  std::size_t max_threads_;
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> tasks_;
  std::vector<std::thread> threads_;
  std::size_t idle_ = 0;
  bool stopping_ = false;
};

}  // namespace jorvabel::runtime
