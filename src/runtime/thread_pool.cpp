/*
 * A mutex-guarded queue feeds threads that submit creates on demand; each loops in work until
 * stopping_ is set and the queue is empty. Tasks run with the lock released, so they may submit
 * more.
 */
#include "runtime/thread_pool.h"

#include <pthread.h>

#include "runtime/panic.h"

namespace jorvabel::runtime {

ThreadPool::ThreadPool(std::string name, std::size_t max_threads)
    : name_(std::move(name)), max_threads_(max_threads == 0 ? 1 : max_threads) {}

ThreadPool::~ThreadPool() { stop(); }

bool ThreadPool::submit(std::function<void()> task) {
  std::lock_guard lock(mutex_);
  if (stopping_) return false;
  tasks_.push_back(std::move(task));
  // A notified thread counts as idle until it wakes, hence the comparison with the queue length:
  // one idle thread and two queued tasks start another thread.
  if (idle_ < tasks_.size() && threads_.size() < max_threads_) {
    threads_.emplace_back([this] { work(); });
  } else {
    ready_.notify_one();
  }
  return true;
}

void ThreadPool::stop() {
  std::vector<std::thread> threads;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
    // Joining must happen outside the lock, which the threads need to finish. The swap also leaves
    // a second stop nothing to join.
    threads.swap(threads_);
  }
  ready_.notify_all();
  for (auto& thread : threads) thread.join();
}

void ThreadPool::work() {
  // Thread names are limited to 15 bytes.
  pthread_setname_np(pthread_self(), name_.substr(0, 15).c_str());
  std::unique_lock lock(mutex_);
  for (;;) {
    ++idle_;
    ready_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
    --idle_;
    if (tasks_.empty()) return;  // stopping and nothing left
    auto task = std::move(tasks_.front());
    tasks_.pop_front();
    lock.unlock();
    run_guarded(task);
    lock.lock();
  }
}

}  // namespace jorvabel::runtime
