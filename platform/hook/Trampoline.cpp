#include "platform/hook/Trampoline.h"

#include <cstring>

#include "platform/hook/X64Instruction.h"

namespace qor::hook {
namespace {

bool FitsInt32(int64_t v) { return v >= INT32_MIN && v <= INT32_MAX; }

void AppendInt32(std::vector<uint8_t>& out, int32_t v) {
  uint8_t b[4];
  std::memcpy(b, &v, 4);
  out.insert(out.end(), b, b + 4);
}

int64_t ReadRelative(const uint8_t* p, size_t width) {
  if (width == 1) return static_cast<int8_t>(p[0]);
  int32_t v;
  std::memcpy(&v, p, 4);
  return v;
}

}  // namespace

void AppendAbsoluteJump(std::vector<uint8_t>& out, uintptr_t destination) {
  const uint8_t head[6] = {0xFF, 0x25, 0, 0, 0, 0};
  out.insert(out.end(), head, head + 6);
  uint8_t b[8];
  std::memcpy(b, &destination, 8);
  out.insert(out.end(), b, b + 8);
}

bool MakeNearJump(uint8_t out[kPatchSize], uintptr_t from, uintptr_t to) {
  const int64_t rel = static_cast<int64_t>(to) - static_cast<int64_t>(from + kPatchSize);
  if (!FitsInt32(rel)) return false;
  out[0] = 0xE9;
  const int32_t r = static_cast<int32_t>(rel);
  std::memcpy(out + 1, &r, 4);
  return true;
}

TrampolineCode BuildTrampoline(const uint8_t* target, size_t readable, uintptr_t targetAddress,
                               uintptr_t trampolineAddress) {
  TrampolineCode result;
  std::vector<uint8_t>& out = result.bytes;
  size_t offset = 0;
  std::vector<uintptr_t> destinations;
  // A branch into the bytes that the patch overwrites can't be followed.
  const auto intoPrologue = [&] {
    for (uintptr_t d : destinations)
      if (d >= targetAddress && d < targetAddress + offset) return true;
    return false;
  };
  while (offset < kPatchSize) {
    const X64Instruction ins = DecodeX64(target + offset, readable - offset);
    if (ins.length == 0) {
      result.error = "unknown instruction at +" + std::to_string(offset);
      return result;
    }
    result.instructions.push_back(MovedInstruction{offset, out.size()});
    const uint8_t* src = target + offset;
    const uintptr_t oldNext = targetAddress + offset + ins.length;
    const uintptr_t here = trampolineAddress + out.size();

    if (ins.branch != BranchKind::None) {
      const size_t width = (ins.branch == BranchKind::JumpShort || ins.branch == BranchKind::CondShort ||
                            ins.branch == BranchKind::LoopShort)
                               ? 1
                               : 4;
      const uintptr_t destination = oldNext + ReadRelative(src + ins.relativeOffset, width);
      destinations.push_back(destination);
      if (ins.branch == BranchKind::LoopShort) {
        result.error = "loop or jrcxz in the prologue at +" + std::to_string(offset);
        return result;
      }
      if (ins.branch == BranchKind::CondShort || ins.branch == BranchKind::CondNear) {
        const uint8_t condition = ins.opcode & 0x0F;
        const int64_t rel = static_cast<int64_t>(destination) - static_cast<int64_t>(here + 6);
        if (FitsInt32(rel)) {
          out.push_back(0x0F);
          out.push_back(static_cast<uint8_t>(0x80 | condition));
          AppendInt32(out, static_cast<int32_t>(rel));
        } else {
          // Inverted short jump over an absolute jump.
          out.push_back(static_cast<uint8_t>(0x70 | (condition ^ 1)));
          out.push_back(static_cast<uint8_t>(kAbsoluteJumpSize));
          AppendAbsoluteJump(out, destination);
        }
      } else if (ins.branch == BranchKind::CallNear) {
        const int64_t rel = static_cast<int64_t>(destination) - static_cast<int64_t>(here + 5);
        if (FitsInt32(rel)) {
          out.push_back(0xE8);
          AppendInt32(out, static_cast<int32_t>(rel));
        } else {
          // call [rip+2]; jmp +8; destination
          const uint8_t seq[8] = {0xFF, 0x15, 0x02, 0, 0, 0, 0xEB, 0x08};
          out.insert(out.end(), seq, seq + 8);
          uint8_t b[8];
          std::memcpy(b, &destination, 8);
          out.insert(out.end(), b, b + 8);
        }
      } else {  // unconditional jump
        const int64_t rel = static_cast<int64_t>(destination) - static_cast<int64_t>(here + 5);
        if (FitsInt32(rel)) {
          out.push_back(0xE9);
          AppendInt32(out, static_cast<int32_t>(rel));
        } else {
          AppendAbsoluteJump(out, destination);
        }
      }
    } else if (ins.ripRelative) {
      const size_t start = out.size();
      out.insert(out.end(), src, src + ins.length);
      const uintptr_t absolute = oldNext + ReadRelative(src + ins.relativeOffset, 4);
      const int64_t rel = static_cast<int64_t>(absolute) - static_cast<int64_t>(here + ins.length);
      if (!FitsInt32(rel)) {
        result.error = "RIP-relative operand out of reach at +" + std::to_string(offset);
        return result;
      }
      const int32_t r = static_cast<int32_t>(rel);
      std::memcpy(out.data() + start + ins.relativeOffset, &r, 4);
    } else {
      out.insert(out.end(), src, src + ins.length);
    }
    offset += ins.length;
    if (ins.endsFlow && offset < kPatchSize) {
      result.error = "function shorter than the patch";
      return result;
    }
    if (ins.endsFlow) {
      if (intoPrologue()) {
        result.error = "branch back into the prologue";
        return result;
      }
      result.copiedLength = offset;
      result.ok = true;
      return result;  // no jump back after ret or jmp
    }
  }
  if (intoPrologue()) {
    result.error = "branch back into the prologue";
    return result;
  }
  result.copiedLength = offset;
  AppendAbsoluteJump(out, targetAddress + offset);
  result.ok = true;
  return result;
}

}  // namespace qor::hook
