#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "client/game/crash/CrashRules.h"

namespace qor::client {
namespace {

uint32_t Bits(float f) {
  uint32_t b;
  std::memcpy(&b, &f, 4);
  return b;
}

TEST(CrashRules, CrashCodesAreTheFatalOnesOnly) {
  for (uint32_t code :
       {0xC0000005u, 0xC0000006u, 0xC000001Du, 0xC0000094u, 0xC0000096u, 0xC00000FDu, 0xC0000374u, 0xC0000409u})
    EXPECT_TRUE(IsCrashCode(code)) << std::hex << code;
  // C++ throws, breakpoints, single steps, debug output, a float divide by zero, a guard page
  for (uint32_t code : {0xE06D7363u, 0x20474343u, 0x80000003u, 0x80000004u, 0x40010006u, 0xC000008Eu, 0x80000001u})
    EXPECT_FALSE(IsCrashCode(code)) << std::hex << code;
  EXPECT_STREQ(AccessKindText(1), "writing");
  EXPECT_STREQ(AccessKindText(8), "writing");  // a data-execution fault is reported as not a read
  EXPECT_STREQ(AccessKindText(0), "reading");
}

TEST(CrashRules, ProbeFilters) {
  struct Case {
    uintptr_t object, byte;
    uint64_t rcx, rdx;
    bool counts;
  };
  const Case cases[] = {
      {0, kAnyByte, 1, 2, true},
      {0x1234, kAnyByte, 0x1234, 2, true},
      {0x1234, kAnyByte, 0x1235, 2, false},
      {0, 0x7F, 9, 0x37F, true},  // only the low byte of rdx
      {0, 0x7F, 9, 0x380, false},
      {0, 0, 9, 0x100, true},  // a byte filter of 0 is a filter, not "any"
      {0x1234, 0x7F, 0x1234, 0x80, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ProbeCallCounts(c.object, c.byte, c.rcx, c.rdx), c.counts)
        << std::hex << c.object << " " << c.byte << " " << c.rcx << " " << c.rdx;
}

TEST(CrashRules, WatchReportsAnyChangeOfAnIntegerAndOnlyADropOfAFloat) {
  EXPECT_TRUE(WatchChangeReported(true, 5, 6));
  EXPECT_TRUE(WatchChangeReported(true, 6, 5));
  EXPECT_FALSE(WatchChangeReported(true, 5, 5));
  EXPECT_TRUE(WatchChangeReported(false, Bits(100.0f), Bits(99.5f)));
  EXPECT_FALSE(WatchChangeReported(false, Bits(100.0f), Bits(100.5f)));
  EXPECT_FALSE(WatchChangeReported(false, Bits(100.0f), Bits(100.0f)));
  EXPECT_TRUE(WatchChangeReported(false, Bits(0.0f), Bits(-1.0f)));
  EXPECT_TRUE(WatchChangeReported(false, 0x00000001, 0x80000001)) << "compared as floats, not as bits";
}

TEST(CrashRules, TheHitBudgetReportsItsHitsAndTheLastOneClearsEveryThread) {
  struct Case {
    int32_t before;
    bool report, staysArmed, clearAll;
  };
  const Case cases[] = {
      {3, true, true, false},    {2, true, true, false}, {1, true, false, true},  // the last hit
      {0, false, false, false},  // a late hit on another thread: only its own register is cleared
      {-4, false, false, false},
  };
  for (const Case& c : cases) {
    const HitOutcome o = TakeHit(c.before);
    EXPECT_EQ(o.report, c.report) << c.before;
    EXPECT_EQ(o.staysArmed, c.staysArmed) << c.before;
    EXPECT_EQ(o.clearAll, c.clearAll) << c.before;
  }
}

// Faults on several threads at once, far past the limit: ten reports in all, and the count stays at the limit
// however long the faults go on, so it never comes round to reporting again.
TEST(CrashRules, CrashReportsStopAtTheLimitAndTheCountWithThem) {
  std::atomic<int32_t> taken{0};
  std::atomic<int> reports{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 5000; ++i) reports += TakeCrashReport(taken) ? 1 : 0;
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(reports, kMaxCrashReports);
  EXPECT_EQ(taken, kMaxCrashReports);
}

TEST(CrashRules, BreakpointZeroBitsLeaveTheOthersAlone) {
  const uint64_t others = 0xFFF0000Cu;  // breakpoints 1 to 3 enabled with types and lengths
  EXPECT_EQ(ArmBreakpoint0(others, true), others | 0x1);
  EXPECT_EQ(ArmBreakpoint0(others, false), others | 0x1 | 0xD0000);
  EXPECT_EQ(ArmBreakpoint0(0x3 | 0xF0000, true), 0x1u) << "global enable and an old watch's bits go";
  EXPECT_EQ(DisarmBreakpoint0(others | 0x3 | 0xD0000), others);
}

TEST(CrashRules, ProbeMemoryLineShowsFloatsThenWords) {
  const float f[8] = {1.5f, -2.0f, 0, 0, 0, 0, 1.0f, 0.25f};
  uint8_t bytes[32];
  std::memcpy(bytes, f, 32);
  const std::string whole =
      "[probe]   [0x20000]: 1.500 -2.000 0.000 0.000 0.000 0.000 1.000 0.250 | 0xc00000003fc00000 0x0 0x0 "
      "0x3e8000003f800000";
  char line[200];
  FormatProbeMemoryLine(0x20000, bytes, line, sizeof line);
  EXPECT_EQ(line, whole);
  char small[12];
  std::memset(small, 'x', sizeof small);
  FormatProbeMemoryLine(0x20000, bytes, small, sizeof small);
  EXPECT_EQ(small, whole.substr(0, sizeof small - 1)) << "cut to the buffer, NUL-terminated";
}

}  // namespace
}  // namespace qor::client
