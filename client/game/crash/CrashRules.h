#pragma once
// The crash handler's decisions, apart from the exception glue: which codes are crashes, what the probe and
// the watch count as hits, how the hit budget ends, and the debug-register bits of breakpoint 0.

#include <atomic>
#include <cstddef>
#include <cstdint>

namespace qor::client {

inline constexpr int kMaxCrashReports = 10;
inline constexpr uintptr_t kAnyByte = ~uintptr_t{0};  // probe byte filter that lets every call count

// Takes one of the process's crash reports: false once kMaxCrashReports were taken. The count stops there, so that
// a fault that repeats for good never wraps it round to reporting again. Lock-free, for any faulting thread.
bool TakeCrashReport(std::atomic<int32_t>& reportsTaken);

// Access violation, in-page error, illegal or privileged instruction, integer divide by zero, stack overflow,
// heap corruption, stack buffer overrun.
bool IsCrashCode(uint32_t code);

// The access kind of an access violation from its first parameter.
const char* AccessKindText(uint64_t firstParameter);

// A probe call counts when the filters let it: object filter 0 and byte filter kAnyByte let everything.
bool ProbeCallCounts(uintptr_t objectFilter, uintptr_t byteFilter, uint64_t rcx, uint64_t rdx);

// A watched value's change is reported: in integer mode any change of the bits; in float mode only a drop.
bool WatchChangeReported(bool compareAsInteger, uint32_t previousBits, uint32_t newBits);

// One hit taken from the budget whose old value was `hitsBefore`.
struct HitOutcome {
  bool report = false;      // log it (hitsBefore - 1 more remain)
  bool staysArmed = false;  // otherwise this thread's breakpoint is cleared
  bool clearAll = false;    // this was the last hit: clear every thread's
};
HitOutcome TakeHit(int32_t hitsBefore);

// Dr7 with breakpoint 0 locally enabled (global enable cleared): execute, 1 byte for a probe; write, 4 bytes
// for a watch.
uint64_t ArmBreakpoint0(uint64_t dr7, bool probe);
// Dr7 with breakpoint 0's enable, type and length bits cleared.
uint64_t DisarmBreakpoint0(uint64_t dr7);

// "[probe]   [{:#x}]: ..." for 32 bytes read at address: eight floats, then four 64-bit words. Always
// NUL-terminated, cut to the buffer; takes no heap, for a handler that may run inside the heap's own code.
void FormatProbeMemoryLine(uintptr_t address, const uint8_t bytes[32], char* buffer, size_t size);

}  // namespace qor::client
