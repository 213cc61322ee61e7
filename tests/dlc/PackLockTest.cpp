#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "launcher/PackLock.h"

namespace qor::launcher {
namespace {

using namespace std::chrono_literals;

// The writers' wait ends when what it waits for holds, woken by one notify or all, or at its limit.
TEST(PackLock, AWaitEndsWhenReadyOrAtItsLimit) {
  struct Case {
    const char* what;
    bool wakeAll;
    bool setReady;
    bool expected;
  };
  const Case cases[] = {
      {"notify one", false, true, true},
      {"notify all", true, true, true},
      {"woken, still not ready", false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PackMutex mutex;
    PackCondition condition;
    bool ready = false;
    std::thread other([&] {
      std::this_thread::sleep_for(20ms);
      {
        std::lock_guard<PackMutex> guard(mutex);
        ready = c.setReady;
      }
      c.wakeAll ? condition.notify_all() : condition.notify_one();
    });
    const auto limit = c.expected ? 10s : 200ms;
    const auto start = std::chrono::steady_clock::now();
    std::unique_lock<PackMutex> guard(mutex);
    EXPECT_EQ(condition.wait_for(guard, limit, [&] { return ready; }), c.expected);
    const auto waited = std::chrono::steady_clock::now() - start;
    guard.unlock();
    other.join();
    if (c.expected) {
      EXPECT_LT(waited, limit);
    } else {
      EXPECT_GE(waited, limit);
    }
  }
}

}  // namespace
}  // namespace qor::launcher
