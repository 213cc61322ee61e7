#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "client/game/crash/CrashHandler.h"
#include "client/game/crash/CrashRules.h"
#include "client/runtime/ClientStartup.h"
#include "shared/Log.h"
#include "tests/support/DataBreakpoints.h"
#include "tests/support/GameFrame.h"
#include "tests/support/TempFolder.h"

extern "C" {
__attribute__((noinline)) uintptr_t qor_test_ProbeTarget(uintptr_t a, uintptr_t b) {
  asm volatile("");
  return a ^ b;
}
// Sets the trap flag: a single step that no breakpoint of the client made.
void qor_test_TrapFlagStep(void*);
}
asm(".text\n"
    ".globl qor_test_TrapFlagStep\n"
    "qor_test_TrapFlagStep:\n"
    "  pushfq\n"
    "  orq $0x100, (%rsp)\n"
    "  popfq\n"
    "  nop\n"
    "  ret\n");

namespace qor::client {
namespace {

using namespace std::chrono_literals;

constexpr auto kWait = 10s;
constexpr DWORD kProgramLimitMs = 60000;
uintptr_t (*volatile g_probeTarget)(uintptr_t, uintptr_t) = &qor_test_ProbeTarget;
const uintptr_t kTarget = reinterpret_cast<uintptr_t>(&qor_test_ProbeTarget);

std::string WithoutTime(const std::string& line) {
  std::string text = line.size() > 13 ? line.substr(13) : line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  return text;
}

bool StartsWith(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

std::vector<std::string> Matching(const std::vector<std::string>& lines, const std::string& head) {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (StartsWith(l, head)) out.push_back(l);
  return out;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = kWait) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    Sleep(5);
  }
  return true;
}

// ---- a real fault in a program of its own ----

struct FaultRun {
  DWORD exitCode = 0;
  std::vector<std::string> lines;  // without their time stamps
  std::vector<std::string> stamped;
};

FaultRun RunFaultProgram(const char* mode) {
  test::TempFolder temp;
  const std::filesystem::path log = temp.path() / "fault.log";
  std::string program = QOR_CRASH_PROGRAM;
  for (char& c : program)
    if (c == '/') c = '\\';
  std::wstring command = L"\"Z:" + std::filesystem::path(program).wstring() + L"\" \"" + log.wstring() + L"\" " +
                         std::filesystem::path(mode).wstring();
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  FaultRun run;
  if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "could not start the fault program";
    return run;
  }
  if (WaitForSingleObject(process.hProcess, kProgramLimitMs) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the fault program did not end";
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 10000);
  }
  GetExitCodeProcess(process.hProcess, &run.exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) {
    run.lines.push_back(WithoutTime(line));
    run.stamped.push_back(line);
  }
  return run;
}

// The offsets the program gives for its functions, by name.
uint64_t Site(const FaultRun& run, const std::string& name) {
  for (const std::string& l : Matching(run.lines, "[test] site ")) {
    const size_t at = l.find(" " + name + " ");
    if (at != std::string::npos) return std::stoull(l.substr(at + name.size() + 2), nullptr, 16);
  }
  ADD_FAILURE() << "no site " << name;
  return 0;
}

constexpr const char* kModule = "qor_crash_fault_program.exe+";
constexpr long kHeldLogWaitMs = 2000;  // the program's wait for a log that another thread holds

// The offset of "qor_crash_fault_program.exe+OFFSET" at the end of a line; npos when another module.
uint64_t ModuleOffset(const std::string& line) {
  const size_t at = line.rfind(kModule);
  if (at == std::string::npos) return ~0ull;
  return std::stoull(line.substr(at + std::strlen(kModule)), nullptr, 16);
}

bool Within(uint64_t offset, uint64_t functionStart, uint64_t size = 64) {
  return offset >= functionStart && offset < functionStart + size;
}

// Milliseconds of the day of a line's stamp "HH:MM:SS.mmm".
long StampMs(const std::string& line) {
  return ((std::stol(line.substr(0, 2)) * 60 + std::stol(line.substr(3, 2))) * 60 + std::stol(line.substr(6, 2))) *
             1000 +
         std::stol(line.substr(9, 3));
}

std::string AllLines(const FaultRun& run) {
  std::string all;
  for (const std::string& l : run.lines) all += l + "\n";
  return all;
}

TEST(CrashHandler, ARealFaultLogsWhereWhatAndTheStackAndGoesOn) {
  struct Case {
    const char* mode;
    const char* access;
  };
  for (const Case c :
       {Case{"write", "[crash]   writing address 0x10"}, Case{"read", "[crash]   reading address 0x20"}}) {
    SCOPED_TRACE(c.mode);
    const FaultRun run = RunFaultProgram(c.mode);
    EXPECT_EQ(run.exitCode, 0xC0000005u);
    EXPECT_EQ(Matching(run.lines, "[test] the program's own filter got C0000005").size(), 1u)
        << "the fault went on to the program's own handling";
    const std::vector<std::string> reports = Matching(run.lines, "[crash] exception ");
    ASSERT_EQ(reports.size(), 1u) << "the guarded faults before it left no trace";
    const std::string& report = reports[0];
    EXPECT_TRUE(StartsWith(report, std::string("[crash] exception C0000005 at ") + kModule)) << report;
    const size_t thread = report.find(" on thread ");
    ASSERT_NE(thread, std::string::npos) << report;
    EXPECT_GT(std::stoul(report.substr(thread + 11)), 0u);
    const uint64_t at = std::stoull(report.substr(report.find('+') + 1, thread), nullptr, 16);
    EXPECT_TRUE(Within(at, Site(run, c.mode))) << report;

    const auto it = std::find(run.lines.begin(), run.lines.end(), report);
    ASSERT_GE(run.lines.end() - it, 4);
    EXPECT_EQ(it[1], c.access);
    EXPECT_EQ(it[2], fmt::format("[crash]   #0 {}{:X}", kModule, at)) << "the walk starts at the fault";
    EXPECT_TRUE(StartsWith(it[3], "[crash]   #1 ")) << it[3];
    EXPECT_NE(ModuleOffset(it[3]), ~0ull) << "main called it: " << it[3];
    const size_t frames = Matching(run.lines, "[crash]   #").size();
    EXPECT_LE(frames, 16u);
    for (const std::string& l : run.lines) EXPECT_EQ(l.find("0x30"), std::string::npos) << l;
  }
}

// Each fault goes on to the program's own filter, reported once, with a walk that starts at the fault.
TEST(CrashHandler, AFaultIsReportedWhereverTheLogAndTheStackStand) {
  struct Case {
    const char* mode;
    const char* site;
    const char* access;
  };
  const Case cases[] = {
      // its own thread holds the log: the fault is inside it
      {"inlog", nullptr, "[crash]   writing address "},
      // another thread holds the log for good, stuck on a full pipe as standard output
      {"heldlog", "write", "[crash]   writing address 0x10"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.mode);
    const FaultRun run = RunFaultProgram(c.mode);
    EXPECT_EQ(run.exitCode, 0xC0000005u) << "the program ended by its fault, not by a hang\n" << AllLines(run);
    EXPECT_EQ(Matching(run.lines, "[test] the program's own filter got C0000005").size(), 1u) << AllLines(run);
    const std::vector<std::string> reports = Matching(run.lines, "[crash] exception C0000005 at ");
    ASSERT_EQ(reports.size(), 1u) << AllLines(run);
    const auto it = std::find(run.lines.begin(), run.lines.end(), reports[0]);
    ASSERT_GE(run.lines.end() - it, 3);
    EXPECT_TRUE(StartsWith(it[1], c.access)) << it[1];
    EXPECT_TRUE(StartsWith(it[2], "[crash]   #0 ")) << it[2];
    if (c.site != nullptr) {
      const uint64_t site = Site(run, c.site);
      EXPECT_TRUE(Within(ModuleOffset(reports[0].substr(0, reports[0].find(" on thread"))), site)) << reports[0];
      EXPECT_TRUE(Within(ModuleOffset(it[2]), site)) << it[2];
    }
    // A wait for the log that ran out is not waited again for the report's later lines.
    const std::string& first = run.stamped[static_cast<size_t>(it - run.lines.begin())];
    const auto last = std::find_if(run.stamped.rbegin(), run.stamped.rend(),
                                   [](const std::string& l) { return WithoutTime(l).starts_with("[crash]"); });
    EXPECT_LT(StampMs(*last) - StampMs(first), 2 * kHeldLogWaitMs) << AllLines(run);
  }
}

TEST(CrashHandler, AFaultInsideTheWalkEndsTheWalkAndTheGamesOwnHandlerStillGetsTheFault) {
  const FaultRun run = RunFaultProgram("brokenframe");
  EXPECT_EQ(run.exitCode, 0u) << AllLines(run);
  EXPECT_EQ(Matching(run.lines, "[test] done").size(), 1u) << "the game frame caught it\n" << AllLines(run);
  const std::vector<std::string> reports = Matching(run.lines, "[crash] exception ");
  ASSERT_EQ(reports.size(), 1u) << "no fault of the handler's own is reported\n" << AllLines(run);
  EXPECT_TRUE(Within(ModuleOffset(reports[0].substr(0, reports[0].find(" on thread"))), Site(run, "caught")))
      << reports[0];
  const std::vector<std::string> frames = Matching(run.lines, "[crash]   #");
  ASSERT_FALSE(frames.empty());
  EXPECT_LT(frames.size(), 16u) << AllLines(run);
  EXPECT_TRUE(Within(ModuleOffset(frames.back()), Site(run, "brokenframe"))) << "the walk ends at the broken frame\n"
                                                                             << AllLines(run);
}

// The game's threads have 1 MiB of reserve and no guarantee; the client's have the guarantee, which Wine
// does not keep.
TEST(CrashHandler, AStackOverflowIsReportedForTheThreadThatOverflowed) {
  for (const char* mode : {"overflow-game", "overflow-client"}) {
    SCOPED_TRACE(mode);
    const FaultRun run = RunFaultProgram(mode);
    const std::vector<std::string> threads = Matching(run.lines, "[test] overflow thread ");
    ASSERT_EQ(threads.size(), 1u) << AllLines(run);
    const std::string thread = threads[0].substr(std::strlen("[test] overflow thread "));
    const std::vector<std::string> reports = Matching(run.lines, "[crash] exception ");
    ASSERT_EQ(reports.size(), 1u) << AllLines(run);
    EXPECT_TRUE(StartsWith(reports[0], std::string("[crash] exception C00000FD at ") + kModule)) << reports[0];
    EXPECT_TRUE(reports[0].ends_with(" on thread " + thread)) << "the thread that overflowed: " << reports[0];
    const uint64_t site = Site(run, "overflow");
    constexpr uint64_t kOverflowSize = 0x100;
    EXPECT_TRUE(Within(ModuleOffset(reports[0].substr(0, reports[0].find(" on thread"))), site, kOverflowSize))
        << reports[0];
    const std::vector<std::string> frames = Matching(run.lines, "[crash]   #");
    EXPECT_EQ(frames.size(), 16u) << "a full walk down the recursion\n" << AllLines(run);
    for (const std::string& f : frames) EXPECT_TRUE(Within(ModuleOffset(f), site, kOverflowSize)) << f;
    EXPECT_TRUE(!Matching(run.lines, "[test] the program's own filter got C00000FD").empty() ||
                !Matching(run.lines, "[test] the overflow thread ended").empty())
        << "the overflow went on to the program's own filter, or ended its thread\n"
        << AllLines(run);
  }
}

// The reporter waits for the loader's lock, which the overflowed thread holds: that thread waits a bounded time.
TEST(CrashHandler, AThreadThatHandsItsReportOverDoesNotWaitForeverForIt) {
  const FaultRun run = RunFaultProgram("overflow-stuck");
  EXPECT_EQ(Matching(run.lines, "[test] overflow thread ").size(), 1u) << AllLines(run);
  EXPECT_EQ(Matching(run.lines, "[test] the overflow thread ended").size(), 1u) << AllLines(run);
}

// Painted on a thread's stack: what the dispatch of a fault and the report below it used.
TEST(CrashHandler, TheReportFitsTheStackKeptForIt) {
  const FaultRun run = RunFaultProgram("stackuse");
  const std::vector<std::string> used = Matching(run.lines, "[test] stack used: ");
  ASSERT_EQ(used.size(), 1u) << AllLines(run);
  unsigned long long dispatch = 0, report = 0, painted = 0;
  ASSERT_EQ(std::sscanf(used[0].c_str(), "[test] stack used: dispatch %llu report %llu painted %llu", &dispatch,
                        &report, &painted),
            3)
      << used[0];
  EXPECT_EQ(Matching(run.lines, "[crash] exception C0000005 at ").size(), 1u) << "the report ran";
  ASSERT_LT(dispatch + report, painted) << "the paint reached below the deepest use";
  EXPECT_LE(report, kInlineReportStack) << used[0];
  EXPECT_LE(dispatch + report, kCrashReportStack) << used[0];
}

TEST(CrashHandler, GuardedFaultsUseNoBudgetAndTheEleventhCrashIsSilent) {
  const FaultRun run = RunFaultProgram("budget");
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_FALSE(Matching(run.lines, "[test] done").empty());
  const std::vector<std::string> reports = Matching(run.lines, "[crash] exception ");
  EXPECT_EQ(reports.size(), 10u) << "twelve guarded faults, then eleven caught by the game's own frame";
  const uint64_t caught = Site(run, "caught");
  for (const std::string& r : reports)
    EXPECT_TRUE(Within(ModuleOffset(r.substr(0, r.find(" on thread"))), caught)) << r;
  EXPECT_EQ(Matching(run.lines, "[crash]   writing address 0x40").size(), 10u);
  for (const std::string& l : run.lines) EXPECT_EQ(l.find("0x30"), std::string::npos) << l;
}

TEST(CrashHandler, StackTraceStartsAtItsCaller) {
  const FaultRun run = RunFaultProgram("trace");
  EXPECT_EQ(run.exitCode, 0u);
  const auto it = std::find(run.lines.begin(), run.lines.end(), "[stack] from the test");
  ASSERT_NE(it, run.lines.end());
  ASSERT_GE(run.lines.end() - it, 3);
  EXPECT_TRUE(StartsWith(it[1], "[stack]   #0 ")) << it[1];
  EXPECT_TRUE(Within(ModuleOffset(it[1]), Site(run, "trace"))) << it[1];
  EXPECT_TRUE(StartsWith(it[2], "[stack]   #1 ")) << it[2];
  EXPECT_NE(ModuleOffset(it[2]), ~0ull) << "main called it: " << it[2];
  EXPECT_LE(Matching(run.lines, "[stack]   #").size(), 20u);
}

// ---- the probe and the watch, with real debug registers, where the machine's fire ----

void InstallOnce() {
  static const bool installed = (InstallCrashHandler(), true);
  (void)installed;
}

// The log from here on.
class LogFromHere {
 public:
  LogFromHere() {
    static int count = 0;
    marker_ = fmt::format("[test] from here {}", ++count);
    Log(marker_);
  }
  std::vector<std::string> Lines(const std::string& head) const {
    std::vector<std::string> all;
    for (const std::string& l : GetRecentLogLines()) all.push_back(WithoutTime(l));
    const auto from = std::find(all.begin(), all.end(), marker_);
    return Matching(std::vector<std::string>(from, all.end()), head);
  }

 private:
  std::string marker_;
};

// A thread that waits the whole test, so arming and clearing must reach a thread other than the caller's.
class IdleThread {
 public:
  IdleThread() : stop_(CreateEventW(nullptr, TRUE, FALSE, nullptr)) {
    thread_ = CreateThread(
        nullptr, 0, [](void* stop) -> DWORD { return WaitForSingleObject(static_cast<HANDLE>(stop), INFINITE); }, stop_,
        0, nullptr);
  }
  ~IdleThread() {
    SetEvent(stop_);
    WaitForSingleObject(thread_, 10000);
    CloseHandle(thread_);
    CloseHandle(stop_);
  }
  HANDLE handle() const { return thread_; }

 private:
  HANDLE stop_;
  HANDLE thread_;
};

bool Armed(HANDLE thread, uintptr_t address) {
  CONTEXT context{};
  context.ContextFlags = CONTEXT_DEBUG_REGISTERS;
  if (!GetThreadContext(thread, &context)) return false;
  return (context.Dr7 & 1) != 0 && context.Dr0 == address;
}

bool ArmedEverywhere(const IdleThread& other, uintptr_t address) {
  return Armed(GetCurrentThread(), address) && Armed(other.handle(), address);
}

bool ClearedEverywhere(const IdleThread& other, uintptr_t address) {
  return !Armed(GetCurrentThread(), address) && !Armed(other.handle(), address);
}

TEST(CrashHandlerProbe, LogsEachHitWithTheCallsRegistersThenDisarmsEveryThread) {
  QOR_SKIP_WITHOUT_DATA_BREAKPOINTS();
  InstallOnce();
  IdleThread other;
  const LogFromHere log;
  StartProbe(kTarget, 3, 0, kAnyByte);
  ASSERT_TRUE(WaitFor([&] { return ArmedEverywhere(other, kTarget); }));
  for (uintptr_t i = 0; i < 5; ++i) EXPECT_EQ(g_probeTarget(0x100 + i, 0x2A), (0x100 + i) ^ 0x2A);
  EXPECT_TRUE(WaitFor([&] { return ClearedEverywhere(other, kTarget); }));

  EXPECT_EQ(log.Lines("[probe] watching calls to "),
            std::vector<std::string>{fmt::format("[probe] watching calls to {:#x} for 3 hit(s)", kTarget)});
  const std::vector<std::string> hits = log.Lines(fmt::format("[probe] {:#x} called: ", kTarget));
  ASSERT_EQ(hits.size(), 3u);
  for (int i = 0; i < 3; ++i) {
    EXPECT_TRUE(StartsWith(hits[i], fmt::format("[probe] {:#x} called: rcx {:#x} rdx 0x2a ", kTarget, 0x100 + i)))
        << hits[i];
    EXPECT_TRUE(hits[i].ends_with(fmt::format("({} more)", 2 - i))) << hits[i];
  }
  EXPECT_EQ(log.Lines("[probe]   #0 ").size(), 3u) << "each hit walks the stack";
}

TEST(CrashHandlerProbe, OnlyCallsThatPassTheFiltersCount) {
  QOR_SKIP_WITHOUT_DATA_BREAKPOINTS();
  InstallOnce();
  IdleThread other;
  const float fields[8] = {1.5f, 2.0f, 0, 0, 0, 0, 0, -3.25f};
  const auto object = reinterpret_cast<uintptr_t>(fields);
  {
    const LogFromHere log;
    StartProbe(kTarget, 1, object, kAnyByte);
    ASSERT_TRUE(WaitFor([&] { return ArmedEverywhere(other, kTarget); }));
    for (uintptr_t rcx : {uintptr_t{1}, object + 4, uintptr_t{0}}) g_probeTarget(rcx, 0);
    EXPECT_TRUE(log.Lines("[probe] 0x").empty()) << "calls on other objects are not counted";
    g_probeTarget(object, 0);
    EXPECT_TRUE(WaitFor([&] { return ClearedEverywhere(other, kTarget); }));
    const std::vector<std::string> hits = log.Lines(fmt::format("[probe] {:#x} called: rcx {:#x} ", kTarget, object));
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(hits[0].ends_with("(0 more)")) << hits[0];
    EXPECT_EQ(log.Lines("[probe]   ["),
              std::vector<std::string>{fmt::format("[probe]   [{:#x}]: 1.500 2.000 0.000 0.000 0.000 0.000 0.000 "
                                                   "-3.250 | 0x400000003fc00000 0x0 0x0 0xc050000000000000",
                                                   object)})
        << "the object's first bytes; rdx 0 is not read";
  }
  {
    const LogFromHere log;
    StartProbe(kTarget, 1, 0, 0x7F);
    ASSERT_TRUE(WaitFor([&] { return ArmedEverywhere(other, kTarget); }));
    g_probeTarget(1, 0x380);
    EXPECT_TRUE(log.Lines("[probe] 0x").empty());
    g_probeTarget(1, 0x37F);
    EXPECT_TRUE(WaitFor([&] { return ClearedEverywhere(other, kTarget); }));
    EXPECT_EQ(log.Lines(fmt::format("[probe] {:#x} called: rcx 0x1 rdx 0x37f ", kTarget)).size(), 1u);
  }
}

TEST(CrashHandlerProbe, ANewProbeRightAfterTheLastHitOfTheOldOneIsNotCutOff) {
  QOR_SKIP_WITHOUT_DATA_BREAKPOINTS();
  // The old probe's clearing thread is still on its way while the new one arms.
  InstallOnce();
  const LogFromHere log;
  constexpr int kRounds = 20;
  for (int round = 0; round < kRounds; ++round) {
    StartProbe(kTarget, 1, 0, kAnyByte);
    ASSERT_TRUE(WaitFor([&] { return Armed(GetCurrentThread(), kTarget); })) << round;
    g_probeTarget(0x500 + round, 0);
  }
  EXPECT_EQ(log.Lines(fmt::format("[probe] {:#x} called: ", kTarget)).size(), static_cast<size_t>(kRounds));
}

volatile float g_watchedFloat = 2.0f;
volatile uint32_t g_watchedBits = 5;

TEST(CrashHandlerWatch, AFloatIsReportedOnlyWhenItDropsAndBitsOnAnyChange) {
  QOR_SKIP_WITHOUT_DATA_BREAKPOINTS();
  InstallOnce();
  IdleThread other;
  const auto floatAddress = reinterpret_cast<uintptr_t>(&g_watchedFloat);
  {
    const LogFromHere log;
    StartWatch(floatAddress, 2, false);
    ASSERT_TRUE(WaitFor([&] { return ArmedEverywhere(other, floatAddress); }));
    g_watchedFloat = 3.0f;  // a rise: silent
    EXPECT_TRUE(log.Lines("[watch] 0x").empty());
    g_watchedFloat = 1.0f;
    g_watchedFloat = 0.5f;
    EXPECT_TRUE(WaitFor([&] { return ClearedEverywhere(other, floatAddress); }));
    g_watchedFloat = 0.25f;  // after the budget
    EXPECT_EQ(log.Lines("[watch] watching writes to "),
              std::vector<std::string>{fmt::format("[watch] watching writes to {:#x} for 2 hit(s)", floatAddress)});
    EXPECT_EQ(
        log.Lines(fmt::format("[watch] {:#x} changed ", floatAddress)),
        (std::vector<std::string>{fmt::format("[watch] {:#x} changed 40400000 -> 3F800000 (1 more)", floatAddress),
                                  fmt::format("[watch] {:#x} changed 3F800000 -> 3F000000 (0 more)", floatAddress)}));
    EXPECT_EQ(log.Lines("[watch]   #0 ").size(), 2u);
  }
  const auto bitsAddress = reinterpret_cast<uintptr_t>(&g_watchedBits);
  {
    const LogFromHere log;
    StartWatch(bitsAddress, 1, true);
    ASSERT_TRUE(WaitFor([&] { return ArmedEverywhere(other, bitsAddress); }));
    g_watchedBits = 5;  // written, not changed
    g_watchedBits = 4;  // a drop counts too
    EXPECT_TRUE(WaitFor([&] { return ClearedEverywhere(other, bitsAddress); }));
    EXPECT_EQ(
        log.Lines(fmt::format("[watch] {:#x} changed ", bitsAddress)),
        std::vector<std::string>{fmt::format("[watch] {:#x} changed 00000005 -> 00000004 (0 more)", bitsAddress)});
  }
}

TEST(CrashHandlerProbe, ASingleStepThatIsNotOursGoesToTheGamesHandler) {
  QOR_SKIP_WITHOUT_DATA_BREAKPOINTS();
  InstallOnce();
  EXPECT_FALSE(test::RunInGameFrame(&qor_test_TrapFlagStep, nullptr, EXCEPTION_SINGLE_STEP)) << "no probe set";
  IdleThread other;
  const LogFromHere log;
  StartProbe(kTarget, 5, 0, kAnyByte);
  ASSERT_TRUE(WaitFor([&] { return ArmedEverywhere(other, kTarget); }));
  EXPECT_FALSE(test::RunInGameFrame(&qor_test_TrapFlagStep, nullptr, EXCEPTION_SINGLE_STEP)) << "a probe elsewhere";
  EXPECT_TRUE(log.Lines("[probe] 0x").empty());
  for (int i = 0; i < 5; ++i) g_probeTarget(0, 0);
  EXPECT_TRUE(WaitFor([&] { return ClearedEverywhere(other, kTarget); }));
}

}  // namespace
}  // namespace qor::client
