#include "platform/hook/X64Instruction.h"

namespace qor::hook {
namespace {

bool IsLegacyPrefix(uint8_t b) {
  return b == 0x66 || b == 0x67 || b == 0xF0 || b == 0xF2 || b == 0xF3 || b == 0x2E || b == 0x36 || b == 0x3E ||
         b == 0x26 || b == 0x64 || b == 0x65;
}

// Bytes of the ModRM operand after the ModRM byte itself (SIB and displacement); sets rip when [rip+disp32].
size_t ModRmExtra(const uint8_t* p, size_t available, bool& rip) {
  if (available < 1) return SIZE_MAX;
  const uint8_t modrm = p[0];
  const uint8_t mod = modrm >> 6, rm = modrm & 7;
  if (mod == 3) return 0;
  size_t extra = 0;
  if (rm == 4) {
    if (available < 2) return SIZE_MAX;
    extra = 1;
    const uint8_t base = p[1] & 7;
    if (mod == 0 && base == 5) return extra + 4;
  } else if (mod == 0 && rm == 5) {
    rip = true;
    return 4;
  }
  if (mod == 1) return extra + 1;
  if (mod == 2) return extra + 4;
  return extra;
}

}  // namespace

X64Instruction DecodeX64(const uint8_t* code, size_t available) {
  X64Instruction out;
  size_t i = 0;
  bool operand16 = false, address32 = false;
  while (i < available && IsLegacyPrefix(code[i])) {
    if (code[i] == 0x66) operand16 = true;
    if (code[i] == 0x67) address32 = true;
    ++i;
    if (i > 4) return out;
  }
  bool rexW = false;
  if (i < available && (code[i] & 0xF0) == 0x40) {
    rexW = (code[i] & 8) != 0;
    ++i;
  }
  if (i >= available) return out;
  const uint8_t op = code[i++];
  out.opcode = op;
  bool modrm = false;
  size_t imm = 0;
  const size_t immz = operand16 ? 2 : 4;

  if (op == 0x0F) {
    if (i >= available) return out;
    const uint8_t op2 = code[i++];
    out.opcode = op2;
    if (op2 == 0x38) {
      if (i >= available) return out;
      ++i;
      modrm = true;
    } else if (op2 == 0x3A) {
      if (i >= available) return out;
      ++i;
      modrm = true;
      imm = 1;
    } else if (op2 >= 0x80 && op2 <= 0x8F) {
      out.branch = BranchKind::CondNear;
      out.relativeOffset = i;
      imm = 4;
    } else if (op2 == 0x05 || op2 == 0x0B || op2 == 0xA2 || (op2 >= 0xC8 && op2 <= 0xCF) || op2 == 0x31 ||
               op2 == 0xA0 || op2 == 0xA1 || op2 == 0xA8 || op2 == 0xA9) {
      // no operand bytes
    } else if (op2 == 0x70 || op2 == 0x71 || op2 == 0x72 || op2 == 0x73 || op2 == 0xA4 || op2 == 0xAC || op2 == 0xBA ||
               op2 == 0xC2 || op2 == 0xC4 || op2 == 0xC5 || op2 == 0xC6) {
      modrm = true;
      imm = 1;
    } else if (op2 == 0x0F || op2 == 0x04 || op2 == 0x06 || op2 == 0x07 || op2 == 0x08 || op2 == 0x09) {
      return out;  // 3DNow! and system instructions never start a function
    } else {
      modrm = true;
    }
  } else if (op == 0xC4 || op == 0xC5 || op == 0x62) {
    return out;  // VEX/EVEX encodings are not relocated
  } else if (op < 0x40 && (op & 7) < 4) {
    if (op == 0x0F) return out;
    modrm = true;
  } else if (op < 0x40 && (op & 7) == 4) {
    imm = 1;
  } else if (op < 0x40 && (op & 7) == 5) {
    imm = immz;
  } else if (op < 0x40) {
    return out;  // invalid in 64-bit mode, or a prefix handled above
  } else if (op >= 0x50 && op <= 0x5F) {
  } else if (op == 0x63) {
    modrm = true;
  } else if (op == 0x68) {
    imm = immz;
  } else if (op == 0x69) {
    modrm = true;
    imm = immz;
  } else if (op == 0x6A) {
    imm = 1;
  } else if (op == 0x6B) {
    modrm = true;
    imm = 1;
  } else if (op >= 0x6C && op <= 0x6F) {
  } else if (op >= 0x70 && op <= 0x7F) {
    out.branch = BranchKind::CondShort;
    out.relativeOffset = i;
    imm = 1;
  } else if (op == 0x80 || op == 0x83) {
    modrm = true;
    imm = 1;
  } else if (op == 0x81) {
    modrm = true;
    imm = immz;
  } else if (op >= 0x84 && op <= 0x8F) {
    modrm = true;
  } else if (op >= 0x90 && op <= 0x9F) {
    if (op == 0x9A) return out;
  } else if (op >= 0xA0 && op <= 0xA3) {
    imm = address32 ? 4 : 8;
  } else if (op == 0xA8) {
    imm = 1;
  } else if (op == 0xA9) {
    imm = immz;
  } else if (op >= 0xA4 && op <= 0xAF) {
  } else if (op >= 0xB0 && op <= 0xB7) {
    imm = 1;
  } else if (op >= 0xB8 && op <= 0xBF) {
    imm = rexW ? 8 : immz;
  } else if (op == 0xC0 || op == 0xC1 || op == 0xC6) {
    modrm = true;
    imm = 1;
  } else if (op == 0xC7) {
    modrm = true;
    imm = immz;
  } else if (op == 0xC2 || op == 0xCA) {
    imm = 2;
    out.endsFlow = true;
  } else if (op == 0xC3 || op == 0xCB) {
    out.endsFlow = true;
  } else if (op == 0xC8) {
    imm = 3;
  } else if (op == 0xC9 || op == 0xCC || op == 0xCF) {
  } else if (op == 0xCD) {
    imm = 1;
  } else if (op >= 0xD0 && op <= 0xD3) {
    modrm = true;
  } else if (op >= 0xD8 && op <= 0xDF) {
    modrm = true;
  } else if (op >= 0xE0 && op <= 0xE3) {
    out.branch = BranchKind::LoopShort;
    out.relativeOffset = i;
    imm = 1;
  } else if (op >= 0xE4 && op <= 0xE7) {
    imm = 1;
  } else if (op == 0xE8) {
    out.branch = BranchKind::CallNear;
    out.relativeOffset = i;
    imm = 4;
  } else if (op == 0xE9) {
    out.branch = BranchKind::JumpNear;
    out.relativeOffset = i;
    out.endsFlow = true;
    imm = 4;
  } else if (op == 0xEB) {
    out.branch = BranchKind::JumpShort;
    out.relativeOffset = i;
    out.endsFlow = true;
    imm = 1;
  } else if (op >= 0xEC && op <= 0xEF) {
  } else if (op == 0xF4 || op == 0xF5 || (op >= 0xF8 && op <= 0xFD)) {
  } else if (op == 0xF6 || op == 0xF7) {
    modrm = true;
    if (i >= available) return out;
    const uint8_t reg = (code[i] >> 3) & 7;
    if (reg == 0 || reg == 1) imm = op == 0xF6 ? 1 : immz;
  } else if (op == 0xFE) {
    modrm = true;
  } else if (op == 0xFF) {
    modrm = true;
    if (i >= available) return out;
    const uint8_t reg = (code[i] >> 3) & 7;
    if (reg == 4 || reg == 5) out.endsFlow = true;  // indirect jump
  } else {
    return out;
  }

  if (modrm) {
    bool rip = false;
    const size_t extra = ModRmExtra(code + i, available - i, rip);
    if (extra == SIZE_MAX) return out;
    if (rip) {
      out.ripRelative = true;
      out.relativeOffset = i + 1;
    }
    i += 1 + extra;
  }
  i += imm;
  if (i > available || i > 15) return X64Instruction{};
  out.length = i;
  return out;
}

}  // namespace qor::hook
