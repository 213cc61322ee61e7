#pragma once
// Moves a function's first whole instructions to another address, re-targeting what is relative to RIP.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace qor::hook {

inline constexpr size_t kPatchSize = 5;          // E9 rel32 over the target
inline constexpr size_t kAbsoluteJumpSize = 14;  // FF 25 00000000 imm64

// Where one moved instruction starts, in the target and in the trampoline (offsets from each start).
struct MovedInstruction {
  size_t from = 0;
  size_t to = 0;
  bool operator==(const MovedInstruction&) const = default;
};

struct TrampolineCode {
  bool ok = false;
  std::string error;                           // why the prologue can't be moved
  size_t copiedLength = 0;                     // bytes of the target that the patch replaces
  std::vector<uint8_t> bytes;                  // the moved instructions and the jump back to target + copiedLength
  std::vector<MovedInstruction> instructions;  // each moved instruction, in order
};

// target: the function's first bytes as read (at least kPatchSize + 15 readable is best; readable says how many);
// targetAddress and trampolineAddress are where the code runs.
TrampolineCode BuildTrampoline(const uint8_t* target, size_t readable, uintptr_t targetAddress,
                               uintptr_t trampolineAddress);

// FF 25 00000000 followed by the destination.
void AppendAbsoluteJump(std::vector<uint8_t>& out, uintptr_t destination);

// E9 rel32 from `from` to `to`; false when out of reach.
bool MakeNearJump(uint8_t out[kPatchSize], uintptr_t from, uintptr_t to);

}  // namespace qor::hook
