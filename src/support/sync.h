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

template <class T>
class Mutex;
template <class T>
class RwLock;

// Access to the value of a Mutex or RwLock while its lock `L` is held, as
// `Ref` (const T& for a reader, so shared access cannot change the value).
// Leaving the holding body by an exception poisons the owner: the guard ends
// with more exceptions in flight than when it was made.
template <class L, class Ref>
class PoisonGuard {
 public:
  using Value = std::remove_reference_t<Ref>;

  Ref operator*() const { return *value_; }
  Value* operator->() const { return value_; }
  ~PoisonGuard() {
    if (poisoned_ && std::uncaught_exceptions() > exceptions_) poisoned_->store(true);
  }
  PoisonGuard(PoisonGuard&& o) noexcept
      : poisoned_(std::exchange(o.poisoned_, nullptr)), value_(o.value_), lock_(std::move(o.lock_)),
        exceptions_(o.exceptions_) {}
  PoisonGuard(const PoisonGuard&) = delete;
  PoisonGuard& operator=(const PoisonGuard&) = delete;
  PoisonGuard& operator=(PoisonGuard&&) = delete;

 private:
  template <class T>
  friend class Mutex;
  template <class T>
  friend class RwLock;
  PoisonGuard(std::atomic<bool>& poisoned, Value& value, L lock)
      : poisoned_(&poisoned), value_(&value), lock_(std::move(lock)), exceptions_(std::uncaught_exceptions()) {}

  std::atomic<bool>* poisoned_;  // none once moved from
  Value* value_;
  L lock_;
  int exceptions_;
};

// Exclusive access to a T.
template <class T>
class Mutex {
 public:
  using Guard = PoisonGuard<std::unique_lock<std::mutex>, T&>;

  Mutex() = default;
  explicit Mutex(T value) : value_(std::move(value)) {}
  Mutex(const Mutex&) = delete;
  Mutex& operator=(const Mutex&) = delete;

  // Blocks until the lock is free; fails when it is poisoned.
  std::expected<Guard, Poisoned> lock() {
    std::unique_lock<std::mutex> l(mutex_);
    if (poisoned_.load()) return std::unexpected(Poisoned{});
    return Guard(poisoned_, value_, std::move(l));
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
  using ReadGuard = PoisonGuard<std::shared_lock<std::shared_mutex>, const T&>;
  using WriteGuard = PoisonGuard<std::unique_lock<std::shared_mutex>, T&>;

  RwLock() = default;
  explicit RwLock(T value) : value_(std::move(value)) {}
  RwLock(const RwLock&) = delete;
  RwLock& operator=(const RwLock&) = delete;

  std::expected<ReadGuard, Poisoned> read() {
    std::shared_lock<std::shared_mutex> l(mutex_);
    if (poisoned_.load()) return std::unexpected(Poisoned{});
    return ReadGuard(poisoned_, value_, std::move(l));
  }
  std::expected<WriteGuard, Poisoned> write() {
    std::unique_lock<std::shared_mutex> l(mutex_);
    if (poisoned_.load()) return std::unexpected(Poisoned{});
    return WriteGuard(poisoned_, value_, std::move(l));
  }
  bool is_poisoned() const { return poisoned_.load(); }

 private:
  std::shared_mutex mutex_;
  std::atomic<bool> poisoned_{false};
  T value_{};
};

}  // namespace jorvabel::support::sync
