#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "platform/hook/Trampoline.h"
#include "platform/hook/X64Instruction.h"

namespace qor::hook {
namespace {

struct LengthCase {
  std::vector<uint8_t> bytes;
  size_t length;
  bool rip;
};

TEST(X64Instruction, LengthsOfCommonPrologueInstructions) {
  const LengthCase cases[] = {
      {{0x55}, 1, false},                                      // push rbp
      {{0x48, 0x89, 0xE5}, 3, false},                          // mov rbp, rsp
      {{0x48, 0x83, 0xEC, 0x28}, 4, false},                    // sub rsp, 0x28
      {{0x48, 0x81, 0xEC, 0x00, 0x01, 0x00, 0x00}, 7, false},  // sub rsp, 0x100
      {{0x48, 0x89, 0x5C, 0x24, 0x08}, 5, false},              // mov [rsp+8], rbx
      {{0x48, 0x8B, 0x05, 1, 2, 3, 4}, 7, true},               // mov rax, [rip+x]
      {{0x80, 0x3D, 1, 2, 3, 4, 0x00}, 7, true},               // cmp byte [rip+x], 0
      {{0x48, 0x8D, 0x0D, 1, 2, 3, 4}, 7, true},               // lea rcx, [rip+x]
      {{0x40, 0x53}, 2, false},                                // push rbx (REX)
      {{0x48, 0xB8, 1, 2, 3, 4, 5, 6, 7, 8}, 10, false},       // mov rax, imm64
      {{0xB8, 1, 2, 3, 4}, 5, false},                          // mov eax, imm32
      {{0x66, 0x90}, 2, false},                                // xchg ax, ax
      {{0x0F, 0x1F, 0x44, 0x00, 0x00}, 5, false},              // nop dword [rax+rax]
      {{0x0F, 0x29, 0x74, 0x24, 0x20}, 5, false},              // movaps [rsp+0x20], xmm6
      {{0xF3, 0x0F, 0x10, 0x05, 1, 2, 3, 4}, 8, true},         // movss xmm0, [rip+x]
      {{0x48, 0xC7, 0x44, 0x24, 0x10, 1, 2, 3, 4}, 9, false},  // mov qword [rsp+0x10], imm32
      {{0xF7, 0xC1, 1, 2, 3, 4}, 6, false},                    // test ecx, imm32
      {{0xF7, 0xD9}, 2, false},                                // neg ecx
      {{0xE8, 1, 2, 3, 4}, 5, false},                          // call rel32
      {{0xFF, 0x25, 1, 2, 3, 4}, 6, true},                     // jmp [rip+x]
      {{0xC5, 0xF8, 0x77}, 0, false},                          // vzeroupper: VEX is refused
  };
  for (const LengthCase& c : cases) {
    const X64Instruction ins = DecodeX64(c.bytes.data(), c.bytes.size());
    EXPECT_EQ(ins.length, c.length) << "first byte " << std::hex << int(c.bytes[0]);
    EXPECT_EQ(ins.ripRelative, c.rip) << "first byte " << std::hex << int(c.bytes[0]);
  }
}

TEST(X64Instruction, TruncatedInstructionIsNotUnderstood) {
  const uint8_t bytes[] = {0x48, 0x8B, 0x05, 1, 2};
  EXPECT_EQ(DecodeX64(bytes, sizeof bytes).length, 0u);
}

int32_t Rel32At(const std::vector<uint8_t>& bytes, size_t at) {
  int32_t v;
  std::memcpy(&v, bytes.data() + at, 4);
  return v;
}

TEST(Trampoline, RipRelativeOperandKeepsItsAbsoluteAddress) {
  // mov rax, [rip+0x100]
  const uint8_t code[] = {0x48, 0x8B, 0x05, 0x00, 0x01, 0x00, 0x00, 0xC3};
  const uintptr_t target = 0x140001000, trampoline = 0x140100000;
  const TrampolineCode t = BuildTrampoline(code, sizeof code, target, trampoline);
  ASSERT_TRUE(t.ok) << t.error;
  EXPECT_EQ(t.copiedLength, 7u);
  const uintptr_t absolute = target + 7 + 0x100;
  EXPECT_EQ(trampoline + 7 + Rel32At(t.bytes, 3), absolute);
  // then the jump back to target + 7
  ASSERT_EQ(t.bytes.size(), 7 + kAbsoluteJumpSize);
  uintptr_t back;
  std::memcpy(&back, t.bytes.data() + 7 + 6, 8);
  EXPECT_EQ(back, target + 7);
}

TEST(Trampoline, ShortConditionalJumpBecomesNear) {
  // xor eax, eax; je +0x10; nop
  const uint8_t code[] = {0x31, 0xC0, 0x74, 0x10, 0x90, 0x90};
  const uintptr_t target = 0x140001000, trampoline = 0x140100000;
  const TrampolineCode t = BuildTrampoline(code, sizeof code, target, trampoline);
  ASSERT_TRUE(t.ok) << t.error;
  EXPECT_EQ(t.copiedLength, 5u);
  ASSERT_GE(t.bytes.size(), 8u);
  EXPECT_EQ(t.bytes[2], 0x0F);
  EXPECT_EQ(t.bytes[3], 0x84);
  EXPECT_EQ(trampoline + 8 + Rel32At(t.bytes, 4), target + 4 + 0x10);
  // The nop after the widened jump starts 4 bytes later in the trampoline.
  EXPECT_EQ(t.instructions, (std::vector<MovedInstruction>{{0, 0}, {2, 2}, {4, 8}}));
}

TEST(Trampoline, RefusesWhatCannotBeMoved) {
  const uintptr_t target = 0x140001000, trampoline = 0x140100000;
  const std::vector<std::vector<uint8_t>> refused = {
      {0xC3, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC},        // too short: ret
      {0x31, 0xC0, 0xEB, 0xFC, 0x90, 0x90, 0x90},  // jumps back to its own start
      {0x31, 0xC0, 0xE2, 0x10, 0x90, 0x90},        // loop
      {0xC5, 0xF8, 0x77, 0x90, 0x90, 0x90},        // VEX
  };
  for (const auto& code : refused) {
    const TrampolineCode t = BuildTrampoline(code.data(), code.size(), target, trampoline);
    EXPECT_FALSE(t.ok) << "first bytes " << std::hex << int(code[0]) << " " << int(code[2]);
    EXPECT_FALSE(t.error.empty());
  }
}

TEST(Trampoline, RipOperandOutOfReachIsRefused) {
  const uint8_t code[] = {0x48, 0x8B, 0x05, 0x00, 0x00, 0x00, 0x00};
  const TrampolineCode t = BuildTrampoline(code, sizeof code, 0x140001000, 0x7FF000000000);
  EXPECT_FALSE(t.ok);
}

}  // namespace
}  // namespace qor::hook
