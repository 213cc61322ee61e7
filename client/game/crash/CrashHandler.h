#pragma once
// The client's crash handler and its diagnostics: crash reports in the log, stack traces, and the hardware
// breakpoints of the debug commands' /probe and /watch.

#include <windows.h>

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "shared/Log.h"

namespace qor::client {

// The first vectored exception handler: reports crashes outside the engine guard (at most ten a process) and
// serves the probe and the watch; it never ends the process and passes every crash on.
LONG CALLBACK CrashHandler(EXCEPTION_POINTERS* info);

// A start-up step: starts the reporter thread, then adds the handler first in line.
void InstallCrashHandler();

// Stack the report needs on the faulting thread below the handler's entry: about 8 KiB on a painted stack,
// twice that kept, as the system's calls inside it may run deeper on Windows than under Wine. A thread with
// less left hands the fault to the reporter thread that the install starts; that path needs under 1 KiB.
inline constexpr size_t kInlineReportStack = 16 * 1024;

// Stack kept at the end of a thread's stack for its own overflow: the dispatch of the exception (about
// 2.5 KiB), the report on the thread itself and room for the game's own handlers after it. Wine 8 keeps no
// guarantee: there an overflowed thread has under 2 KiB and hands its report over.
inline constexpr unsigned long kCrashReportStack = 32 * 1024;

// Gives the calling thread's stack the guarantee; the client calls it at the start of each thread it owns and
// on the game's render thread at its first frame. False when the system refused.
bool ReserveCrashReportStack();

// How long a faulting thread that hands its report over waits for the reporter, its turn included; after that
// it goes on without a report.
inline constexpr std::chrono::milliseconds kCrashHandOverWait{2000};

struct CrashHandlerWaits {
  std::chrono::milliseconds logLock = kFaultLogLockWait;  // once a report, for another thread's hold of the log
  std::chrono::milliseconds handOver = kCrashHandOverWait;
};
void SetCrashHandlerWaits(const CrashHandlerWaits& waits);

// "module+OFFSET" (the module's file name, the offset in upper-case hex), or the bare address when no module
// holds it. Always NUL-terminated, cut to the buffer.
void FormatCodeAddress(uintptr_t address, char* buffer, size_t size);

// Up to 16 frames of a copy of a thread's context, as "{prefix} #{n} {address}".
void LogStackWalk(CONTEXT context, std::string_view prefix);

// The calling thread's stack (up to 20 frames above the caller's own) under "[stack] {title}".
void LogStackTrace(std::string_view title);

// Arms a hardware execute breakpoint at a code address on every thread, logging the registers of up to
// `hits` calls. objectFilter 0 counts every rcx; byteFilter kAnyByte every low byte of rdx.
void StartProbe(uintptr_t codeAddress, int hits, uintptr_t objectFilter, uintptr_t byteFilter);

// Arms a hardware write breakpoint on 4 bytes on every thread, logging up to `hits` changes: any change when
// compareAsInteger, else only a drop of the value read as a float.
void StartWatch(uintptr_t dataAddress, int hits, bool compareAsInteger);

// Sets breakpoint 0 on every thread of the process but the calling one (0 clears it); threads made later
// are not covered.
void SetBreakpointOnAllThreads(uintptr_t address);

}  // namespace qor::client
