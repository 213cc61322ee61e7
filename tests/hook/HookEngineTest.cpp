#include <gtest/gtest.h>

#include <string>

#include "platform/hook/HookEngine.h"

#if defined(_WIN32)
#include <windows.h>

#include <atomic>
#include <chrono>
#endif

// Functions with known prologues, written in assembly so the compiler can't change them.
extern "C" {
int HookProbePlain();       // push rbp; mov rbp, rsp; ...
int HookProbeRipLoad();     // mov eax, [rip+value]
int HookProbeRipCompare();  // cmp byte [rip+flag], 0 (immediate after the displacement)
int HookProbeShortJcc();    // xor eax, eax; je ... inside the copied bytes
int HookProbeThunk();       // jmp rel32 straight away
int HookProbeCall();        // sub rsp; call rel32 in the prologue
int HookProbeTooShort();    // ret
int HookProbeLoop();        // branches back into its own first bytes
int HookProbeSpin();        // slow instructions in its first bytes, so a thread is often inside them
}

#if defined(_WIN32)
#define PROBE_TYPE(name)
#else
#define PROBE_TYPE(name) ".type " #name ", @function\n"
#endif
#define PROBE(name) ".globl " #name "\n" PROBE_TYPE(name) ".p2align 4\n" #name ":\n"

asm(".text\n"
    ".intel_syntax noprefix\n"
    PROBE(HookProbePlain)
    "push rbp\n mov rbp, rsp\n sub rsp, 0x20\n mov eax, 11\n add rsp, 0x20\n pop rbp\n ret\n"
    PROBE(HookProbeRipLoad)
    "mov eax, dword ptr [rip + HookProbeValue]\n ret\n"
    PROBE(HookProbeRipCompare)
    "cmp byte ptr [rip + HookProbeFlag], 0\n je 1f\n mov eax, 31\n ret\n1:\n mov eax, 30\n ret\n"
    PROBE(HookProbeShortJcc)
    "xor eax, eax\n je 2f\n nop\n mov eax, 40\n ret\n2:\n mov eax, 41\n ret\n"
    PROBE(HookProbeThunk)
    ".byte 0xE9\n .long HookProbeThunkBody - . - 4\n"
    ".p2align 4\nHookProbeThunkBody:\n mov eax, 51\n ret\n"
    PROBE(HookProbeCall)
    "sub rsp, 8\n call HookProbeHelper\n add eax, 1\n add rsp, 8\n ret\n"
    ".p2align 4\nHookProbeHelper:\n mov eax, 60\n ret\n"
    PROBE(HookProbeTooShort)
    "ret\n int3\n int3\n int3\n int3\n int3\n int3\n int3\n"
    PROBE(HookProbeLoop)
    "3:\n dec ecx\n jnz 3b\n mov eax, 70\n ret\n"
    PROBE(HookProbeSpin)
    "push rbx\n pause\n pause\n mov eax, 80\n pop rbx\n ret\n"
    ".att_syntax prefix\n"
    ".data\n.p2align 2\n"
    "HookProbeValue: .long 21\n"
    "HookProbeFlag: .byte 1\n"
    ".text\n");

namespace qor::hook {
namespace {

using Probe = int (*)();

template <int Tag>
struct Detour {
  static inline Probe original = nullptr;
  static int Run() { return 1000 + original(); }
};

template <int Tag>
void ExpectHooked(Probe target, int plain) {
  ASSERT_EQ(target(), plain);
  void* trampoline = nullptr;
  std::string why;
  ASSERT_EQ(CreateHook(reinterpret_cast<void*>(target), reinterpret_cast<void*>(&Detour<Tag>::Run), &trampoline, &why),
            HookStatus::Ok)
      << why;
  Detour<Tag>::original = reinterpret_cast<Probe>(trampoline);
  EXPECT_EQ(target(), plain) << "creating a hook changes nothing yet";
  ASSERT_EQ(EnableHook(reinterpret_cast<void*>(target)), HookStatus::Ok);
  EXPECT_EQ(target(), 1000 + plain);
  EXPECT_EQ(Detour<Tag>::original(), plain);
}

TEST(HookEngine, HooksFunctionsWithVariedPrologues) {
  ASSERT_EQ(InitializeHooks(), HookStatus::Ok);
  ExpectHooked<1>(&HookProbePlain, 11);
  ExpectHooked<2>(&HookProbeRipLoad, 21);
  ExpectHooked<3>(&HookProbeRipCompare, 31);
  ExpectHooked<4>(&HookProbeShortJcc, 41);
  ExpectHooked<5>(&HookProbeThunk, 51);
  ExpectHooked<6>(&HookProbeCall, 61);
}

TEST(HookEngine, RefusesUnmovableProloguesAndLeavesThemAlone) {
  ASSERT_EQ(InitializeHooks(), HookStatus::Ok);
  void* trampoline = nullptr;
  std::string why;
  EXPECT_EQ(CreateHook(reinterpret_cast<void*>(&HookProbeTooShort), reinterpret_cast<void*>(&HookProbePlain),
                       &trampoline, &why),
            HookStatus::UnsupportedPrologue);
  EXPECT_FALSE(why.empty());
  EXPECT_EQ(CreateHook(reinterpret_cast<void*>(&HookProbeLoop), reinterpret_cast<void*>(&HookProbePlain), &trampoline),
            HookStatus::UnsupportedPrologue);
  EXPECT_EQ(EnableHook(reinterpret_cast<void*>(&HookProbeLoop)), HookStatus::NotCreated);
}

TEST(HookEngine, InitialisesOnceAndHooksOncePerTarget) {
  void* trampoline = nullptr;
  EXPECT_EQ(
      CreateHook(reinterpret_cast<void*>(&HookProbePlain), reinterpret_cast<void*>(&HookProbeRipLoad), &trampoline),
      HookStatus::NotInitialized);
  ASSERT_EQ(InitializeHooks(), HookStatus::Ok);
  EXPECT_EQ(InitializeHooks(), HookStatus::AlreadyInitialized);
  ASSERT_EQ(
      CreateHook(reinterpret_cast<void*>(&HookProbePlain), reinterpret_cast<void*>(&HookProbeRipLoad), &trampoline),
      HookStatus::Ok);
  EXPECT_EQ(
      CreateHook(reinterpret_cast<void*>(&HookProbePlain), reinterpret_cast<void*>(&HookProbeRipLoad), &trampoline),
      HookStatus::AlreadyCreated);
}

#if defined(_WIN32)
struct Spinner {
  std::atomic<bool> stop{false};
  std::atomic<long> calls{0};
  std::atomic<long> wrong{0};
};

DWORD WINAPI SpinThroughTarget(void* p) {
  auto* spinner = static_cast<Spinner*>(p);
  while (!spinner->stop.load(std::memory_order_relaxed)) {
    const int r = HookProbeSpin();
    if (r != 80 && r != 1080) spinner->wrong.fetch_add(1);
    spinner->calls.fetch_add(1, std::memory_order_relaxed);
  }
  return 0;
}

TEST(HookEngine, AThreadInsideTheReplacedBytesGoesOnInTheTrampoline) {
  ASSERT_EQ(InitializeHooks(), HookStatus::Ok);
  const auto target = reinterpret_cast<uintptr_t>(&HookProbeSpin);
  void* trampoline = nullptr;
  ASSERT_EQ(CreateHook(reinterpret_cast<void*>(&HookProbeSpin), reinterpret_cast<void*>(&Detour<7>::Run), &trampoline),
            HookStatus::Ok);
  Detour<7>::original = reinterpret_cast<Probe>(trampoline);

  Spinner spinner;
  HANDLE thread = CreateThread(nullptr, 0, SpinThroughTarget, &spinner, 0, nullptr);
  ASSERT_NE(thread, nullptr);
  // Catch the spinner between the target's first and fifth byte, where the jump will land mid-instruction.
  CONTEXT context{};
  bool inside = false;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!inside && std::chrono::steady_clock::now() < deadline) {
    ASSERT_NE(SuspendThread(thread), static_cast<DWORD>(-1));
    context.ContextFlags = CONTEXT_CONTROL;
    ASSERT_TRUE(GetThreadContext(thread, &context));
    inside = context.Rip > target && context.Rip < target + 5;
    if (!inside) ResumeThread(thread);
  }
  ASSERT_TRUE(inside) << "the spinner was never seen inside the first bytes";
  const uintptr_t offset = context.Rip - target;

  ASSERT_EQ(EnableHook(reinterpret_cast<void*>(&HookProbeSpin)), HookStatus::Ok);
  context.ContextFlags = CONTEXT_CONTROL;
  ASSERT_TRUE(GetThreadContext(thread, &context));
  EXPECT_EQ(context.Rip, reinterpret_cast<uintptr_t>(trampoline) + offset) << "the first bytes move as they are";
  ResumeThread(thread);

  const long before = spinner.calls.load();
  while (spinner.calls.load() < before + 100000 && std::chrono::steady_clock::now() < deadline) Sleep(1);
  spinner.stop = true;
  EXPECT_EQ(WaitForSingleObject(thread, 10000), WAIT_OBJECT_0);
  CloseHandle(thread);
  EXPECT_GE(spinner.calls.load(), before + 100000) << "the spinner kept going";
  EXPECT_EQ(spinner.wrong.load(), 0);
  EXPECT_EQ(HookProbeSpin(), 1080);
}
#endif

}  // namespace
}  // namespace qor::hook
