#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <atomic>
#include <exception>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "client/game/engine/CharacterAccess.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/EngineGuard.h"
#include "tests/support/GameFrame.h"
#include "tests/support/TempFolder.h"

namespace qor::client {
namespace {

volatile uintptr_t g_bad = 0x10;
volatile int g_sink = 0;

}  // namespace
}  // namespace qor::client

extern "C" {
// Sets every callee-saved register to a pattern, runs run(body, null) and returns the result in bit 0 and
// one bit per register that no longer holds its pattern.
int qor_test_KeepsRegisters(bool (*run)(void (*)(void*), void*), void (*body)(void*));
// Save every callee-saved register with unwind data, overwrite them, then fault or return.
void qor_test_ClobberThenFault(void*);
void qor_test_ClobberThenReturn(void*);
}

#define QOR_FN(name) \
  ".globl " #name "\n.def " #name "; .scl 2; .type 32; .endef\n.p2align 4\n.seh_proc " #name "\n" #name ":\n"
#define QOR_PUSH(r) "push " #r "\n.seh_pushreg " #r "\n"
#define QOR_POP_ALL "pop r15\n pop r14\n pop r13\n pop r12\n pop rdi\n pop rsi\n pop rbp\n pop rbx\n"
#define QOR_PUSH_ALL \
  QOR_PUSH(rbx) QOR_PUSH(rbp) QOR_PUSH(rsi) QOR_PUSH(rdi) QOR_PUSH(r12) QOR_PUSH(r13) QOR_PUSH(r14) QOR_PUSH(r15)
#define QOR_SAVEX(n, at) "movaps xmmword ptr [rsp + " #at "], xmm" #n "\n.seh_savexmm xmm" #n ", " #at "\n"
#define QOR_LOADX(n, at) "movaps xmm" #n ", xmmword ptr [rsp + " #at "]\n"
#define QOR_XMMS(op, base)                                                                                             \
  op(6, base) op(7, base + 16) op(8, base + 32) op(9, base + 48) op(10, base + 64) op(11, base + 80) op(12, base + 96) \
      op(13, base + 112) op(14, base + 128) op(15, base + 144)
#define QOR_GPR_PATTERN(r, v) "mov " #r ", " #v "\n"
#define QOR_XMM_PATTERN(n, v) "mov rax, " #v "\n movq xmm" #n ", rax\n"
#define QOR_GPR_CHECK(r, v, bit) "mov r11, " #v "\n cmp " #r ", r11\n je 1f\n or r10d, " #bit "\n1:\n"
#define QOR_XMM_CHECK(n, v, bit) \
  "mov r11, " #v "\n movq rax, xmm" #n "\n cmp rax, r11\n je 1f\n or r10d, " #bit "\n1:\n"
#define QOR_ALL(op, opx)                                                                                         \
  op(rbx, 0x1111111111111111, 2) op(rbp, 0x2222222222222222, 4) op(rsi, 0x3333333333333333, 8)                   \
      op(rdi, 0x4444444444444444, 16) op(r12, 0x5555555555555555, 32) op(r13, 0x6666666666666666, 64)            \
          op(r14, 0x7777777777777777, 128) op(r15, 0x0123456789ABCDEF, 256) opx(6, 0x1010101010101010, 512)      \
              opx(7, 0x2020202020202020, 1024) opx(8, 0x3030303030303030, 2048) opx(9, 0x4040404040404040, 4096) \
                  opx(10, 0x5050505050505050, 8192) opx(11, 0x6060606060606060, 16384)                           \
                      opx(12, 0x7070707070707070, 32768) opx(13, 0x0808080808080808, 65536)                      \
                          opx(14, 0x0909090909090909, 131072) opx(15, 0x0A0A0A0A0A0A0A0A, 262144)
#define QOR_SET_GPR(r, v, bit) QOR_GPR_PATTERN(r, v)
#define QOR_SET_XMM(n, v, bit) QOR_XMM_PATTERN(n, v)
#define QOR_CLOBBER_GPR(r, v, bit) "mov " #r ", -1\n"
#define QOR_CLOBBER_XMM(n, v, bit) "pcmpeqd xmm" #n ", xmm" #n "\n"

asm(".text\n"
    ".intel_syntax noprefix\n"
    // 8 pushes leave rsp at 8 mod 16; 200 bytes: shadow space, ten xmm slots, alignment.
    QOR_FN(qor_test_KeepsRegisters)
    QOR_PUSH_ALL
    "sub rsp, 200\n .seh_stackalloc 200\n"
    QOR_XMMS(QOR_SAVEX, 32)
    ".seh_endprologue\n"
    "mov r10, rcx\n mov r11, rdx\n"
    QOR_ALL(QOR_SET_GPR, QOR_SET_XMM)
    "mov rax, r10\n mov rcx, r11\n xor edx, edx\n call rax\n"
    "movzx r10d, al\n"
    QOR_ALL(QOR_GPR_CHECK, QOR_XMM_CHECK)
    "mov eax, r10d\n"
    QOR_XMMS(QOR_LOADX, 32)
    "add rsp, 200\n"
    QOR_POP_ALL
    "ret\n"
    ".seh_endproc\n"

    QOR_FN(qor_test_ClobberThenFault)
    QOR_PUSH_ALL
    "sub rsp, 168\n .seh_stackalloc 168\n"
    QOR_XMMS(QOR_SAVEX, 0)
    ".seh_endprologue\n"
    QOR_ALL(QOR_CLOBBER_GPR, QOR_CLOBBER_XMM)
    "xor eax, eax\n mov dword ptr [rax + 16], eax\n"
    QOR_XMMS(QOR_LOADX, 0)
    "add rsp, 168\n"
    QOR_POP_ALL
    "ret\n"
    ".seh_endproc\n"

    QOR_FN(qor_test_ClobberThenReturn)
    QOR_PUSH_ALL
    "sub rsp, 168\n .seh_stackalloc 168\n"
    QOR_XMMS(QOR_SAVEX, 0)
    ".seh_endprologue\n"
    QOR_ALL(QOR_CLOBBER_GPR, QOR_CLOBBER_XMM)
    QOR_XMMS(QOR_LOADX, 0)
    "add rsp, 168\n"
    QOR_POP_ALL
    "ret\n"
    ".seh_endproc\n"
    ".att_syntax prefix\n");

namespace qor::client {
namespace {

using test::g_gameFrameCleanups;
using test::kMsvcThrow;
using test::RunInGameFrame;

TEST(EngineGuard, FaultEndsTheBodyWithFalseAndKeepsEarlierWrites) {
  int written = 0;
  bool after = false;
  EXPECT_FALSE(Guarded([&] {
    written = 1;
    *reinterpret_cast<volatile int*>(g_bad) = 5;
    after = true;
  }));
  EXPECT_EQ(written, 1);
  EXPECT_FALSE(after);
  EXPECT_EQ(EngineGuardDepth(), 0);
  EXPECT_TRUE(Guarded([&] { written = 2; }));
  EXPECT_EQ(written, 2);
}

TEST(EngineGuard, NestedGuardsRecoverAtTheInnermostAndCountDepth) {
  int depthInside = 0;
  bool innerResult = true;
  const bool outer = Guarded([&] {
    innerResult = Guarded([&] {
      depthInside = EngineGuardDepth();
      volatile int zero = 0;
      *reinterpret_cast<volatile int*>(g_bad + zero) = 1;
    });
  });
  EXPECT_TRUE(outer);
  EXPECT_FALSE(innerResult);
  EXPECT_EQ(depthInside, 2);
  EXPECT_EQ(EngineGuardDepth(), 0);
}

TEST(EngineGuard, FaultsOnSeveralThreadsAtOnce) {
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t)
    threads.emplace_back([&] {
      for (int i = 0; i < 200; ++i) {
        uintptr_t out = 0;
        if (!SafeReadPtr(g_bad + i, out)) ++failures;
      }
    });
  for (auto& t : threads) t.join();
  EXPECT_EQ(failures.load(), 800);
}

TEST(EngineGuard, ExceptionsHandledInsideTheBodyNeverReachTheGuard) {
  bool caught = false;
  EXPECT_TRUE(Guarded([&] {
    try {
      throw 7;
    } catch (int) {
      caught = true;
    }
  }));
  EXPECT_TRUE(caught);

  // The game's own C++ throw, caught by the game's own frame inside the guarded call.
  g_gameFrameCleanups = 0;
  bool frameCompleted = true;
  bool afterRaise = false;
  EXPECT_TRUE(Guarded([&] {
    frameCompleted = RunInGameFrame(
        [](void* p) {
          RaiseException(kMsvcThrow, EXCEPTION_NONCONTINUABLE, 0, nullptr);
          *static_cast<bool*>(p) = true;
        },
        &afterRaise);
  }));
  EXPECT_FALSE(frameCompleted) << "the game frame's catch ran";
  EXPECT_FALSE(afterRaise);
  EXPECT_EQ(g_gameFrameCleanups, 0);
  EXPECT_EQ(EngineGuardDepth(), 0);
}

struct Thrown {
  static inline int destroyed = 0;
  ~Thrown() { ++destroyed; }
};

struct Cleanup {
  static inline int ran = 0;
  ~Cleanup() { ++ran; }
};

__attribute__((noinline)) void ThrowThroughCleanup() {
  Cleanup local;
  throw Thrown{};
}

TEST(EngineGuard, WhatLeavesTheBodyGivesFalseAndUnwindsTheGameFrames) {
  struct Case {
    const char* name;
    void (*body)(void*);
    int thrownDestroyed;  // over the two runs
  };
  const Case cases[] = {
      {"access violation", [](void*) { *reinterpret_cast<volatile int*>(g_bad) = 1; }, 0},
      {"other raised code", [](void*) { RaiseException(0xE0000001, 0, 0, nullptr); }, 0},
      {"divide by zero",
       [](void*) {
         volatile int zero = 0;
         g_sink = g_sink / zero;
       },
       0},
      {"C++ throw of this runtime", [](void*) { throw Thrown{}; }, 2},
      {"C++ throw through clean-up code", [](void*) { ThrowThroughCleanup(); }, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Thrown::destroyed = 0;
    Cleanup::ran = 0;
    g_gameFrameCleanups = 0;
    bool frameReturned = false;
    EXPECT_FALSE(Guarded([&] {
      RunInGameFrame(c.body, nullptr);
      frameReturned = true;
    }));
    EXPECT_FALSE(frameReturned);
    EXPECT_EQ(g_gameFrameCleanups, 1) << "the game frame's clean-up ran";
    EXPECT_FALSE(Guarded([&] { c.body(nullptr); })) << "without a game frame";
    EXPECT_EQ(EngineGuardDepth(), 0);
    EXPECT_EQ(Thrown::destroyed, c.thrownDestroyed) << "an escaped object is destroyed once, not leaked";
    if (c.body == cases[4].body) {
      EXPECT_EQ(Cleanup::ran, 2) << "the thrower's own clean-up ran";
    }
  }
  EXPECT_FALSE(Guarded([] { RaiseException(kMsvcThrow, EXCEPTION_NONCONTINUABLE, 0, nullptr); }))
      << "a game C++ throw that no game frame takes";
}

TEST(EngineGuard, LeavesTheThreadAsAPlainCallWould) {
  // An escaped throw ends as a catch would: a scope guard afterwards must not think it unwinds.
  EXPECT_FALSE(Guarded([] { throw Thrown{}; }));
  EXPECT_EQ(std::uncaught_exceptions(), 0);
  // A game call that fails sets the thread's last error; the caller reads it after the guard.
  EXPECT_TRUE(Guarded([] { SetLastError(ERROR_INVALID_HANDLE); }));
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_INVALID_HANDLE));
  SetLastError(ERROR_ACCESS_DENIED);
  EXPECT_EQ(EngineGuardDepth(), 0);
  EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_ACCESS_DENIED)) << "the crash handler asks for the depth";
}

TEST(EngineGuard, RegistersTheCallerKeepsSurviveAFault) {
  // Bit 0: the guard's result; every other bit: a callee-saved register that changed.
  EXPECT_EQ(qor_test_KeepsRegisters(&RunGuarded, &qor_test_ClobberThenFault), 0);
  EXPECT_EQ(qor_test_KeepsRegisters(&RunGuarded, &qor_test_ClobberThenReturn), 1);
}

// Unwound by the guard, a stack overflow would leave its thread without a guard page, and the next one would end
// the game unreported: it is the crash handler's, inside a guard too.
TEST(EngineGuard, AStackOverflowInsideItGoesOnToTheCrashHandler) {
  test::TempFolder temp;
  const std::filesystem::path log = temp.path() / "overflow.log";
  std::string program = QOR_GUARD_OVERFLOW_PROGRAM;
  for (char& c : program)
    if (c == '/') c = '\\';
  std::wstring command = L"\"Z:" + std::filesystem::path(program).wstring() + L"\" \"" + log.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(
      CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process));
  if (WaitForSingleObject(process.hProcess, 60000) != WAIT_OBJECT_0) {
    ADD_FAILURE() << "the program did not end";
    TerminateProcess(process.hProcess, 1);
    WaitForSingleObject(process.hProcess, 10000);
  }
  DWORD exitCode = 0;
  GetExitCodeProcess(process.hProcess, &exitCode);
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  std::vector<std::string> lines;
  std::ifstream in(log);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  const auto count = [&](const std::string& part) {
    return std::count_if(lines.begin(), lines.end(),
                         [&](const std::string& line) { return line.find(part) != std::string::npos; });
  };
  std::string all;
  for (const std::string& line : lines) all += line + "\n";
  EXPECT_EQ(count("[test] the guard took the overflow"), 0) << all;
  EXPECT_EQ(count("[crash] exception C00000FD at "), 1) << all;
  // Past the crash handler the overflow ends the process in the program's own filter, or (Wine) its thread.
  if (count("[test] the overflow thread ended") == 0) {
    EXPECT_EQ(count("[test] the program's own filter got C00000FD"), 1) << all;
    EXPECT_EQ(exitCode, static_cast<DWORD>(EXCEPTION_STACK_OVERFLOW));
  }
}

TEST(GuardedReads, FailureValuesOnUnreadableMemory) {
  uint8_t b = 9;
  EXPECT_FALSE(SafeRead8(g_bad, b));
  EXPECT_EQ(b, 9);
  EXPECT_EQ(ReadPtrOrNull(g_bad), 0u);
  EXPECT_EQ(GetEntityFlags(reinterpret_cast<void*>(g_bad)), 0u);
  EXPECT_EQ(GetEntityFrame(reinterpret_cast<void*>(g_bad)), nullptr);
  float m[12];
  EXPECT_FALSE(ReadEntityMatrix(reinterpret_cast<void*>(g_bad), m));
  EXPECT_FALSE(ReadEntityMatrix(nullptr, m));
}

TEST(GuardedReads, GameTextIsBoundedAndFaultSafe) {
  std::string out = "keep";
  EXPECT_FALSE(SafeReadCString(reinterpret_cast<const char*>(g_bad), 64, out));
  EXPECT_FALSE(SafeReadCString(nullptr, 64, out));
  EXPECT_EQ(out, "keep");
  const char text[] = "Joe";
  EXPECT_TRUE(SafeReadCString(text, 64, out));
  EXPECT_EQ(out, "Joe");
  const char unterminated[8] = {'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'};
  EXPECT_FALSE(SafeReadCString(unterminated, 4, out));
}

TEST(GuardedCalls, CharacterAccessGivesItsFailureValueOnABadCharacter) {
  void* bad = reinterpret_cast<void*>(g_bad);
  GameHandle handle;
  EXPECT_EQ(GetBehaviourObject(bad), nullptr);
  EXPECT_EQ(GetBehaviourState(bad), nullptr);
  EXPECT_EQ(GetSelectedWeapon(bad), 0u);
  EXPECT_EQ(GetWalkStyleIndex(bad), -1);
  EXPECT_EQ(SetWalkStyle(bad, "x"), -1);
  EXPECT_TRUE(IsAnimationDone(bad)) << "done also on a fault";
  EXPECT_FALSE(IsCommandActive(bad));
  EXPECT_FALSE(CarCommand(bad, nullptr, 0, true, true));
  EXPECT_FALSE(SelectWeaponInHand(bad, 2));
  EXPECT_FALSE(StartFistFight(bad, 1));
  EXPECT_FALSE(PlayFistFightMove(bad, 1, 1.0f));
  EXPECT_FALSE(PlayAnimation(bad, "idle", true, handle));
  EXPECT_FALSE(StopAnimation(bad));
  EXPECT_FALSE(GiveCharacterCommand(bad, 1, bad));
  EXPECT_FALSE(IsCharacterBusy(bad));
  EXPECT_EQ(LocalPlayerId(), 0u);
  EXPECT_EQ(LocalPlayerEntity(), nullptr);
}

}  // namespace
}  // namespace qor::client

namespace qor::client {
namespace {

int32_t StateFirst(void* element) { return *reinterpret_cast<int32_t*>(static_cast<uint8_t*>(element) + 8); }
int32_t StateSecond(void* element) { return *reinterpret_cast<int32_t*>(static_cast<uint8_t*>(element) + 12); }

// A state element: its table (slot 1 the second value, slot 2 the first) and the two values.
struct StateElement {
  const uintptr_t* table;
  int32_t first;
  int32_t second;
};

TEST(GuardedCalls, StatePairsGiveMinusOnesForAnElementThatFaultsAndGoOn) {
  const uintptr_t table[3] = {0, reinterpret_cast<uintptr_t>(&StateSecond), reinterpret_cast<uintptr_t>(&StateFirst)};
  StateElement a{table, 7, 8};
  StateElement last{table, 122, 3};
  std::vector<void*> list = {&a, reinterpret_cast<void*>(g_bad), &last};
  for (int i = 0; i < 20; ++i) list.push_back(&a);
  alignas(8) uint8_t object[0x160] = {};
  auto setList = [&](size_t count) {
    *reinterpret_cast<void***>(object + 0x148) = list.data();
    *reinterpret_cast<void***>(object + 0x150) = list.data() + count;
  };

  setList(3);
  const std::vector<std::pair<int32_t, int32_t>> pairs = ReadStatePairs(object);
  EXPECT_EQ(pairs, (std::vector<std::pair<int32_t, int32_t>>{{7, 8}, {-1, -1}, {122, 3}}));
  setList(list.size());
  EXPECT_EQ(ReadStatePairs(object).size(), 16u) << "at most 16";
  EXPECT_TRUE(ReadStatePairs(reinterpret_cast<void*>(g_bad)).empty());
}

}  // namespace
}  // namespace qor::client
