#pragma once
// Length and relocation facts of one x64 instruction, enough for function prologues.

#include <cstddef>
#include <cstdint>

namespace qor::hook {

enum class BranchKind : uint8_t {
  None,
  JumpShort,  // EB rel8
  JumpNear,   // E9 rel32
  CallNear,   // E8 rel32
  CondShort,  // 70..7F rel8
  CondNear,   // 0F 80..8F rel32
  LoopShort,  // E0..E3 rel8 (loop, jrcxz): no near form exists
};

struct X64Instruction {
  size_t length = 0;  // 0: not understood
  BranchKind branch = BranchKind::None;
  size_t relativeOffset = 0;  // where the rel8/rel32 of a branch or the RIP displacement starts
  bool ripRelative = false;   // ModRM operand [rip + disp32]
  bool endsFlow = false;      // ret or unconditional jump: nothing after it belongs to the function for sure
  uint8_t opcode = 0;         // the primary opcode byte (second byte for 0F opcodes)
};

// Decodes the instruction at code (at most available bytes readable); length 0 when unsupported.
X64Instruction DecodeX64(const uint8_t* code, size_t available);

}  // namespace qor::hook
