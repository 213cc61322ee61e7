#include "client/game/crash/CrashRules.h"

#include <cstring>

#include <fmt/format.h>

namespace qor::client {

bool IsCrashCode(uint32_t code) {
  switch (code) {
    case 0xC0000005:  // access violation
    case 0xC0000006:  // in-page error
    case 0xC000001D:  // illegal instruction
    case 0xC0000094:  // integer divide by zero
    case 0xC0000096:  // privileged instruction
    case 0xC00000FD:  // stack overflow
    case 0xC0000374:  // heap corruption
    case 0xC0000409:  // stack buffer overrun
      return true;
    default:
      return false;
  }
}

bool TakeCrashReport(std::atomic<int32_t>& reportsTaken) {
  int32_t taken = reportsTaken.load();
  do {
    if (taken >= kMaxCrashReports) return false;
  } while (!reportsTaken.compare_exchange_weak(taken, taken + 1));
  return true;
}

const char* AccessKindText(uint64_t firstParameter) { return firstParameter != 0 ? "writing" : "reading"; }

bool ProbeCallCounts(uintptr_t objectFilter, uintptr_t byteFilter, uint64_t rcx, uint64_t rdx) {
  if (objectFilter != 0 && rcx != objectFilter) return false;
  if (byteFilter != kAnyByte && (rdx & 0xFF) != byteFilter) return false;
  return true;
}

bool WatchChangeReported(bool compareAsInteger, uint32_t previousBits, uint32_t newBits) {
  if (compareAsInteger) return newBits != previousBits;
  float previous, now;
  std::memcpy(&previous, &previousBits, 4);
  std::memcpy(&now, &newBits, 4);
  return now < previous;
}

HitOutcome TakeHit(int32_t hitsBefore) {
  HitOutcome outcome;
  const int64_t n = hitsBefore;
  outcome.report = n - 1 >= 0;
  outcome.staysArmed = n - 2 >= 0;
  outcome.clearAll = !outcome.staysArmed && n == 1;
  return outcome;
}

namespace {
constexpr uint64_t kBreakpoint0Bits = 0x3 | (0xFull << 16);  // L0, G0, RW0, LEN0
}

uint64_t ArmBreakpoint0(uint64_t dr7, bool probe) {
  const uint64_t typeAndLength = probe ? 0 : 0xDull;  // RW0 = 01 (write), LEN0 = 11 (4 bytes)
  return (dr7 & ~kBreakpoint0Bits) | 0x1 | (typeAndLength << 16);
}

uint64_t DisarmBreakpoint0(uint64_t dr7) { return dr7 & ~kBreakpoint0Bits; }

void FormatProbeMemoryLine(uintptr_t address, const uint8_t bytes[32], char* buffer, size_t size) {
  if (size == 0) return;
  float f[8];
  uint64_t w[4];
  std::memcpy(f, bytes, 32);
  std::memcpy(w, bytes, 32);
  *fmt::format_to_n(
       buffer, size - 1,
       "[probe]   [{:#x}]: {:.3f} {:.3f} {:.3f} {:.3f} {:.3f} {:.3f} {:.3f} {:.3f} | {:#x} {:#x} {:#x} {:#x}", address,
       f[0], f[1], f[2], f[3], f[4], f[5], f[6], f[7], w[0], w[1], w[2], w[3])
       .out = 0;
}

}  // namespace qor::client
