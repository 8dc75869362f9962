// Locks that can be poisoned: a lock becomes poisoned when an exception
// escapes a body that holds it, and from then on every attempt to take it
// fails, so callers report "<name> lock poisoned" instead of working on state
// a failed body may have left half-changed.
#pragma once

#include <atomic>
#include <exception>
#include <expected>
#include <mutex>
#include <shared_mutex>
#include <type_traits>
#include <utility>

namespace jorvabel::support::sync {

struct Poisoned {};

// Exclusive access to a T.
template <class T>
class Mutex {
 public:
  class Guard {
   public:
    T& operator*() { return owner_->value_; }
    T* operator->() { return &owner_->value_; }
    ~Guard() {
      if (owner_ && std::uncaught_exceptions() > exceptions_) owner_->poisoned_.store(true);
    }
    Guard(Guard&& o) noexcept : owner_(std::exchange(o.owner_, nullptr)), lock_(std::move(o.lock_)), exceptions_(o.exceptions_) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard& operator=(Guard&&) = delete;

   private:
    friend class Mutex;
    Guard(Mutex* owner, std::unique_lock<std::mutex> lock)
        : owner_(owner), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}
    Mutex* owner_;
    std::unique_lock<std::mutex> lock_;
    int exceptions_;
  };

  Mutex() = default;
  explicit Mutex(T value) : value_(std::move(value)) {}
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Blocks until the lock is free; fails when it is poisoned.
  std::expected<Guard, Poisoned> lock() {
    std::unique_lock<std::mutex> l(mutex_);
    if (poisoned_.load()) return std::unexpected(Poisoned{});
    return Guard(this, std::move(l));
  }
  bool is_poisoned() const { return poisoned_.load(); }

 private:
  std::mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_{};
};

// Shared (read) and exclusive (write) access to a T. A writer that throws
// poisons it; so does a reader, as a body that failed may have left side
// effects the state describes.
template <class T>
class RwLock {
 public:
  template <class L, class Ref>
  class Guard {
   public:
    Ref operator*() const { return owner_->value_; }
    // const T* for a reader, so shared access cannot change the value.
    std::remove_reference_t<Ref>* operator->() const { return &owner_->value_; }
    ~Guard() {
      if (owner_ && std::uncaught_exceptions() > exceptions_) owner_->poisoned_.store(true);
    }
    Guard(Guard&& o) noexcept : owner_(std::exchange(o.owner_, nullptr)), lock_(std::move(o.lock_)), exceptions_(o.exceptions_) {}
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    Guard& operator=(Guard&&) = delete;

   private:
    friend class RwLock;
    Guard(RwLock* owner, L lock) : owner_(owner), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}
    RwLock* owner_;
    L lock_;
    int exceptions_;
  };
  using ReadGuard = Guard<std::shared_lock<std::shared_mutex>, const T&>;
  using WriteGuard = Guard<std::unique_lock<std::shared_mutex>, T&>;

  RwLock() = default;
  explicit RwLock(T value) : value_(std::move(value)) {}
  RwLock(const RwLock&) = delete;
  RwLock& operator=(const RwLock&) = delete;

  std::expected<ReadGuard, Poisoned> read() {
    std::shared_lock<std::shared_mutex> l(mutex_);
    if (poisoned_.load()) return std::unexpected(Poisoned{});
    return ReadGuard(this, std::move(l));
  }
  std::expected<WriteGuard, Poisoned> write() {
    std::unique_lock<std::shared_mutex> l(mutex_);
    if (poisoned_.load()) return std::unexpected(Poisoned{});
    return WriteGuard(this, std::move(l));
  }
  bool is_poisoned() const { return poisoned_.load(); }

 private:
  std::shared_mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_{};
};

}  // namespace jorvabel::support::sync
