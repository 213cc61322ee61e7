// The log's fault path against a thread that holds the log and does not let go: it is stuck on standard
// output, whose stream lock the test holds.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "shared/Log.h"
#include "shared/LogFile.h"

namespace qor {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

class StdoutLock {
 public:
#ifdef _WIN32
  StdoutLock() { _lock_file(stdout); }
  ~StdoutLock() { _unlock_file(stdout); }
#else
  StdoutLock() { flockfile(stdout); }
  ~StdoutLock() { funlockfile(stdout); }
#endif
  StdoutLock(const StdoutLock&) = delete;
  StdoutLock& operator=(const StdoutLock&) = delete;
};

// Whether a hold of standard output's stream lock keeps another thread's flush of it waiting: in a Windows test
// program under Wine it has been seen not to.
bool StdoutLockHoldsOffOthers(std::chrono::milliseconds settle) {
  std::atomic<bool> flushed{false};
  std::thread other;
  {
    const StdoutLock lock;
    other = std::thread([&] {
      std::fflush(stdout);
      flushed = true;
    });
    std::this_thread::sleep_for(settle);
  }
  other.join();
  return !flushed;
}

bool InRing(const std::string& message) {
  for (const std::string& line : GetRecentLogLines())
    if (line.size() > 13 && line.substr(13) == message) return true;
  return false;
}

TEST(FaultLog, WaitsOnceForAnotherThreadsHoldAndNeverForTheFaultingThreads) {
  constexpr auto kWait = 1500ms;
  constexpr auto kSettle = 300ms;  // for the holder to reach standard output
  if (!StdoutLockHoldsOffOthers(kSettle)) GTEST_SKIP() << "standard output's stream lock does not hold off a writer";
  uint64_t holder = 0;
  std::thread thread;
  Clock::duration forHolder{}, first{}, second{};
  {
    const StdoutLock lock;
    std::atomic<uint64_t> number{0};
    thread = std::thread([&] {
      number = CurrentThreadNumber();
      Log("[test] the holder's line");
    });
    while (number == 0) std::this_thread::yield();
    holder = number;
    std::this_thread::sleep_for(kSettle);

    auto start = Clock::now();
    FaultLog(holder, kWait).Write("[test] for the holder");
    forHolder = Clock::now() - start;

    FaultLog own(kWait);
    start = Clock::now();
    own.Write("[test] first of a report");
    first = Clock::now() - start;
    start = Clock::now();
    own.Write("[test] second of a report");
    second = Clock::now() - start;
  }
  thread.join();

  EXPECT_LT(forHolder, kWait) << "the faulting thread's own hold is not waited for";
  EXPECT_GE(first, kWait) << "another thread's hold is waited for, up to the limit";
  EXPECT_LT(second, kWait) << "but only once a report";
  EXPECT_TRUE(InRing("[test] the holder's line"));
  for (const char* around : {"[test] for the holder", "[test] first of a report", "[test] second of a report"})
    EXPECT_FALSE(InRing(around)) << around << ": written around the lock, past the ring";
  FaultLog(holder, kWait).Write("[test] with the lock free");
  EXPECT_TRUE(InRing("[test] with the lock free"));
}

// A line of a report built from its parts is cut as any other line: before a character the bound splits, with
// the mark that says how much there was.
TEST(FaultLog, AFormattedLineOverTheBoundIsCutWithTheMark) {
  const std::string a(kFaultLogMessageLimit - 1, 'a');
  const std::string x(2 * kFaultLogMessageLimit, 'x');
  const std::pair<std::string, std::string> cases[] = {
      {a + "\xE2\x82\xAC", fmt::format("{} [cut: {} of {} bytes]", a, a.size(), a.size() + 3)},
      {x, fmt::format("{} [cut: {} of {} bytes]", x.substr(0, kFaultLogMessageLimit), kFaultLogMessageLimit, x.size())},
  };
  for (const auto& [message, written] : cases) {
    FaultLog(0ms).Format("{}", message);
    EXPECT_TRUE(InRing(written)) << GetRecentLogLines(1).at(0).substr(13 + kFaultLogMessageLimit - 8);
  }
}

// The log outlives the program's statics: a line logged while they go, as a report of a fault then is, is written
// like any other. The log is made after the handler that logs is registered, so it would go first.
TEST(FaultLogDeathTest, LinesLoggedWhileTheProgramEndsAreWritten) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        std::atexit([] {
          LogFromFault("[test] a fault's line at exit");
          Log("[test] a line at exit");
          std::fprintf(stderr, "ring %zu\n", GetRecentLogLines().size());
        });
        Log("[test] the first line");
        std::exit(0);
      },
      testing::ExitedWithCode(0), "ring 3");
}

}  // namespace
}  // namespace qor
