#include "support/sync.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>
#include <utility>

namespace jorvabel::support::sync {
namespace {

// Runs `body` with the guard held; an exception leaves the body, is caught
// outside the guard's scope and does not reach the test.
template <class Take, class Body>
void run(Take take, Body body) {
  try {
    auto guard = take();
    ASSERT_TRUE(guard.has_value());
    body(*guard);
  } catch (const std::runtime_error&) {
  }
}

TEST(Sync, MutexIsPoisonedOnlyByABodyThatThrows) {
  Mutex<int> m(1);
  run([&] { return m.lock(); }, [](auto& g) { *g = 2; });
  EXPECT_FALSE(m.is_poisoned());
  // An exception thrown and handled inside the body does not poison.
  run([&] { return m.lock(); }, [](auto& g) {
    try {
      throw std::runtime_error("handled");
    } catch (const std::runtime_error&) {
    }
    *g = 3;
  });
  EXPECT_FALSE(m.is_poisoned());
  ASSERT_EQ(**m.lock(), 3);
  run([&] { return m.lock(); }, [](auto& g) {
    *g = 4;
    throw std::runtime_error("half done");
  });
  EXPECT_TRUE(m.is_poisoned());
  EXPECT_FALSE(m.lock().has_value());
  EXPECT_FALSE(m.lock().has_value());
}

TEST(Sync, RwLockIsPoisonedByAThrowingReaderOrWriter) {
  for (bool writer : {false, true}) {
    SCOPED_TRACE(writer);
    RwLock<int> l(1);
    run([&] { return l.read(); }, [](auto& g) { EXPECT_EQ(*g, 1); });
    run([&] { return l.write(); }, [](auto& g) { *g = 2; });
    EXPECT_FALSE(l.is_poisoned());
    {
      auto a = l.read();
      auto b = l.read();  // readers share the lock
      ASSERT_TRUE(a && b);
      EXPECT_EQ(**a, 2);
    }
    if (writer) {
      run([&] { return l.write(); }, [](auto&) { throw std::runtime_error("writer failed"); });
    } else {
      run([&] { return l.read(); }, [](auto&) { throw std::runtime_error("reader failed"); });
    }
    EXPECT_TRUE(l.is_poisoned());
    EXPECT_FALSE(l.read().has_value());
    EXPECT_FALSE(l.write().has_value());
  }
}

// Shared access hands out only a const view.
static_assert(std::is_same_v<decltype(std::declval<RwLock<int>::ReadGuard&>().operator->()), const int*>);
static_assert(std::is_same_v<decltype(*std::declval<RwLock<int>::ReadGuard&>()), const int&>);
static_assert(std::is_same_v<decltype(std::declval<RwLock<int>::WriteGuard&>().operator->()), int*>);

// A guard taken by a destructor that runs during unwinding, and released
// normally there, is not to blame for the exception in flight.
struct LocksWhileUnwinding {
  Mutex<int>& m;
  ~LocksWhileUnwinding() {
    auto g = m.lock();
    if (g) **g = 5;
  }
};

TEST(Sync, GuardTakenDuringUnwindingDoesNotPoison) {
  Mutex<int> m;
  try {
    LocksWhileUnwinding l{m};
    throw std::runtime_error("elsewhere");
  } catch (const std::runtime_error&) {
  }
  EXPECT_FALSE(m.is_poisoned());
  EXPECT_EQ(**m.lock(), 5);
}

}  // namespace
}  // namespace jorvabel::support::sync
