#include <gtest/gtest.h>

#include <string>

#include "platform/hook/HookEngine.h"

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

}  // namespace
}  // namespace qor::hook
