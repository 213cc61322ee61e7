#include "client/game/crash/CrashHandler.h"

// after windows.h
#include <tlhelp32.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

#include <fmt/format.h>

#include "client/game/crash/CrashRules.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/EngineGuard.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

constexpr DWORD kSingleStep = 0x80000004;
constexpr size_t kAddressText = 300;
constexpr size_t kProbeMemoryText = 300;
constexpr int kWalkFrames = 16;
constexpr int kTraceFrames = 20;
constexpr DWORD64 kResumeFlag = 0x10000;
constexpr uintptr_t kPage = 4096;

// The handler runs on any thread, several at once: everything it shares is atomic.
std::atomic<int32_t> g_crashReports{0};
std::atomic<uintptr_t> g_target{0};
std::atomic<bool> g_probeMode{true};
std::atomic<int32_t> g_hitsLeft{0};
std::atomic<uintptr_t> g_objectFilter{0};
std::atomic<uintptr_t> g_byteFilter{kAnyByte};
std::atomic<bool> g_compareAsInteger{false};
std::atomic<uint32_t> g_lastValue{0};
// Each start is a generation; arming and clearing threads of an older one leave a newer one alone, and take
// turns under the lock (the handler never takes it).
std::atomic<uintptr_t> g_generation{0};
std::mutex g_armLock;

// A thread with too little stack left hands its fault to the reporter thread, made at install, and waits.
struct HandOver {
  CONTEXT context;
  EXCEPTION_RECORD record;
  DWORD thread;
};
HandOver g_handOver;
HANDLE g_handOverSlot = nullptr;  // a semaphore of one: held from the copy into g_handOver to the report's end
HANDLE g_reportAsked = nullptr;
HANDLE g_reportDone = nullptr;
std::atomic<HANDLE> g_reporter{nullptr};
std::atomic<DWORD> g_reporterId{0};
std::atomic<DWORD> g_handOverWaitMs{static_cast<DWORD>(kCrashHandOverWait.count())};
std::atomic<DWORD> g_logLockWaitMs{static_cast<DWORD>(kFaultLogLockWait.count())};

// One frame up; a function without unwind data is a leaf whose return address is at the stack pointer.
void UnwindOneFrame(CONTEXT& context) {
  DWORD64 imageBase = 0;
  RUNTIME_FUNCTION* entry = RtlLookupFunctionEntry(context.Rip, &imageBase, nullptr);
  if (entry == nullptr) {
    context.Rip = *reinterpret_cast<const DWORD64*>(context.Rsp);
    context.Rsp += 8;
    return;
  }
  void* handlerData = nullptr;
  DWORD64 establisher = 0;
  RtlVirtualUnwind(UNW_FLAG_NHANDLER, imageBase, context.Rip, entry, &context, &handlerData, &establisher, nullptr);
}

DWORD WINAPI SetBreakpointsThread(void* generation) {
  ReserveCrashReportStack();
  std::lock_guard lock(g_armLock);
  if (g_generation == reinterpret_cast<uintptr_t>(generation)) SetBreakpointOnAllThreads(g_target);
  return 0;
}

DWORD WINAPI ClearBreakpointsThread(void* generation) {
  ReserveCrashReportStack();
  std::lock_guard lock(g_armLock);
  if (g_generation != reinterpret_cast<uintptr_t>(generation)) return 0;
  SetBreakpointOnAllThreads(0);
  g_target = 0;
  return 0;
}

void StartShortThread(LPTHREAD_START_ROUTINE routine, uintptr_t argument) {
  HANDLE thread = CreateThread(nullptr, 0, routine, reinterpret_cast<void*>(argument), 0, nullptr);
  if (thread != nullptr) CloseHandle(thread);
}

uint64_t LowBits(const M128A& xmm) { return xmm.Low; }

void LogReadableMemory(FaultLog& log, uint64_t address) {
  if (address <= 0x10000) return;
  uint8_t bytes[32];
  SIZE_T read = 0;
  if (!ReadProcessMemory(GetCurrentProcess(), reinterpret_cast<const void*>(address), bytes, sizeof bytes, &read) ||
      read != sizeof bytes)
    return;
  char line[kProbeMemoryText];
  FormatProbeMemoryLine(address, bytes, line, sizeof line);
  log.Write(line);
}

void WalkStack(CONTEXT context, std::string_view prefix, FaultLog& log) {
  char where[kAddressText];
  for (int frame = 0; frame < kWalkFrames && context.Rip != 0; ++frame) {
    FormatCodeAddress(context.Rip, where, sizeof where);
    log.Format("{} #{} {}", prefix, frame, where);
    // A broken stack ends the walk instead of faulting inside the handler.
    if (!Guarded([&] { UnwindOneFrame(context); })) break;
  }
}

// Kept out of the handler's own frame, which must stay small for a thread that has next to no stack left.
__attribute__((noinline)) void ReportCrash(const EXCEPTION_RECORD& record, const CONTEXT& context, DWORD thread) {
  FaultLog log(thread, std::chrono::milliseconds(g_logLockWaitMs));
  char where[kAddressText];
  FormatCodeAddress(reinterpret_cast<uintptr_t>(record.ExceptionAddress), where, sizeof where);
  log.Format("[crash] exception {:08X} at {} on thread {}", record.ExceptionCode, where, thread);
  if (record.ExceptionCode == EXCEPTION_ACCESS_VIOLATION && record.NumberParameters >= 2)
    log.Format("[crash]   {} address {:#x}", AccessKindText(record.ExceptionInformation[0]),
               record.ExceptionInformation[1]);
  WalkStack(context, "[crash]  ", log);
}

// Bytes between the handler's frame and the lowest address the thread may use without a new overflow.
size_t StackRoom(DWORD code) {
  const auto here = reinterpret_cast<uintptr_t>(__builtin_frame_address(0));
  uintptr_t floor = 0;
  if (code == EXCEPTION_STACK_OVERFLOW) {
    // The guard pages are spent: what is committed now is all there is. The thread block's stack limit, read
    // straight from it (NtCurrentTeb's inline read trips the compiler's bounds check).
    asm("movq %%gs:0x10, %0" : "=r"(floor));
  } else {
    ULONG_PTR low = 0, high = 0;
    GetCurrentThreadStackLimits(&low, &high);
    ULONG guarantee = 0;
    if (!SetThreadStackGuarantee(&guarantee)) guarantee = 0;
    floor = low + std::max<uintptr_t>(guarantee, 2 * kPage) + 2 * kPage;
  }
  return here > floor ? here - floor : 0;
}

// On the faulting thread, with next to no stack: a copy of the fault for the reporter, then a bounded wait for
// its report. No report when the reporter is gone (the process ends) or does not answer in time. Waits on one
// object at a time: a wait on several copies their handles into a frame of the system's.
__attribute__((noinline)) void HandOverReport(const EXCEPTION_RECORD& record, const CONTEXT& context) {
  HANDLE reporter = g_reporter;
  if (reporter == nullptr || GetCurrentThreadId() == g_reporterId) return;
  if (WaitForSingleObject(reporter, 0) != WAIT_TIMEOUT) return;
  const DWORD wait = g_handOverWaitMs;
  const ULONGLONG start = GetTickCount64();
  if (WaitForSingleObject(g_handOverSlot, wait) != WAIT_OBJECT_0) return;
  std::memcpy(&g_handOver.record, &record, sizeof record);
  std::memcpy(&g_handOver.context, &context, sizeof context);
  g_handOver.thread = GetCurrentThreadId();
  // Set since by the report that an earlier thread gave up waiting for.
  ResetEvent(g_reportDone);
  SetEvent(g_reportAsked);
  const ULONGLONG spent = GetTickCount64() - start;
  WaitForSingleObject(g_reportDone, spent < wait ? static_cast<DWORD>(wait - spent) : 0);
}

DWORD WINAPI ReporterThread(void*) {
  ReserveCrashReportStack();
  while (WaitForSingleObject(g_reportAsked, INFINITE) == WAIT_OBJECT_0) {
    ReportCrash(g_handOver.record, g_handOver.context, g_handOver.thread);
    SetEvent(g_reportDone);
    ReleaseSemaphore(g_handOverSlot, 1, nullptr);
  }
  return 0;
}

void StartReporter() {
  g_handOverSlot = CreateSemaphoreW(nullptr, 1, 1, nullptr);
  g_reportAsked = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  g_reportDone = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  if (g_handOverSlot == nullptr || g_reportAsked == nullptr || g_reportDone == nullptr) return;
  DWORD id = 0;
  HANDLE thread = CreateThread(nullptr, 0, ReporterThread, nullptr, 0, &id);
  if (thread == nullptr) return;
  g_reporterId = id;
  g_reporter = thread;
}

// Ends this thread's breakpoint when the budget is spent; the last hit clears every thread's.
void SettleHit(const HitOutcome& outcome, CONTEXT& context) {
  if (outcome.staysArmed) return;
  context.Dr7 = DisarmBreakpoint0(context.Dr7);
  if (outcome.clearAll) StartShortThread(ClearBreakpointsThread, g_generation);
}

__attribute__((noinline)) LONG OnProbeHit(uintptr_t target, CONTEXT& context) {
  context.Dr6 = 0;
  context.EFlags |= kResumeFlag;  // run the instruction instead of stopping on it again
  if (!ProbeCallCounts(g_objectFilter, g_byteFilter, context.Rcx, context.Rdx)) return EXCEPTION_CONTINUE_EXECUTION;
  const int32_t n = g_hitsLeft.fetch_sub(1);
  const HitOutcome outcome = TakeHit(n);
  if (outcome.report) {
    uint64_t fifth = 0;
    SafeReadPtr(context.Rsp + 0x28, fifth);
    FaultLog log;
    log.Format("[probe] {:#x} called: rcx {:#x} rdx {:#x} r8 {:#x} r9 {:#x} xmm1 {} xmm2 {} [rsp+28] {:#x} ({} more)",
               target, context.Rcx, context.Rdx, context.R8, context.R9, LowBits(context.Xmm1), LowBits(context.Xmm2),
               fifth, n - 1);
    LogReadableMemory(log, context.Rcx);
    LogReadableMemory(log, context.Rdx);
    WalkStack(context, "[probe]  ", log);
  }
  SettleHit(outcome, context);
  return EXCEPTION_CONTINUE_EXECUTION;
}

__attribute__((noinline)) LONG OnWatchHit(uintptr_t target, CONTEXT& context) {
  context.Dr6 = 0;
  uint32_t now = 0;
  SafeRead32(target, &now);
  const uint32_t previous = g_lastValue.exchange(now);
  if (!WatchChangeReported(g_compareAsInteger, previous, now)) return EXCEPTION_CONTINUE_EXECUTION;
  const int32_t n = g_hitsLeft.fetch_sub(1);
  const HitOutcome outcome = TakeHit(n);
  if (outcome.report) {
    FaultLog log;
    log.Format("[watch] {:#x} changed {:08X} -> {:08X} ({} more)", target, previous, now, n - 1);
    WalkStack(context, "[watch]  ", log);
  }
  SettleHit(outcome, context);
  return EXCEPTION_CONTINUE_EXECUTION;
}

}  // namespace

LONG CALLBACK CrashHandler(EXCEPTION_POINTERS* info) {
  const EXCEPTION_RECORD& record = *info->ExceptionRecord;
  CONTEXT& context = *info->ContextRecord;
  if (IsCrashCode(record.ExceptionCode)) {
    // The engine guard catches what faults inside it: an expected failure, not a crash.
    if (EngineGuardDepth() > 0 && EngineGuardTakes(record.ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
    if (!TakeCrashReport(g_crashReports)) return EXCEPTION_CONTINUE_SEARCH;
    if (StackRoom(record.ExceptionCode) >= kInlineReportStack)
      ReportCrash(record, context, GetCurrentThreadId());
    else
      HandOverReport(record, context);
    return EXCEPTION_CONTINUE_SEARCH;
  }
  if (record.ExceptionCode == kSingleStep) {
    const uintptr_t target = g_target;
    if (target == 0 || (context.Dr6 & 1) == 0) return EXCEPTION_CONTINUE_SEARCH;
    return g_probeMode ? OnProbeHit(target, context) : OnWatchHit(target, context);
  }
  return EXCEPTION_CONTINUE_SEARCH;
}

void InstallCrashHandler() {
  StartReporter();
  AddVectoredExceptionHandler(1, CrashHandler);
}

void SetCrashHandlerWaits(const CrashHandlerWaits& waits) {
  g_logLockWaitMs = static_cast<DWORD>(waits.logLock.count());
  g_handOverWaitMs = static_cast<DWORD>(waits.handOver.count());
}

bool ReserveCrashReportStack() {
  ULONG size = kCrashReportStack;
  return SetThreadStackGuarantee(&size) != FALSE;
}

void FormatCodeAddress(uintptr_t address, char* buffer, size_t size) {
  if (size == 0) return;
  HMODULE module = nullptr;
  // A null name would ask for the program's own module.
  wchar_t path[MAX_PATH];
  const DWORD length = address != 0 && GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                                              GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                                                          reinterpret_cast<LPCWSTR>(address), &module)
                           ? GetModuleFileNameW(module, path, MAX_PATH)
                           : 0;
  char* end = nullptr;
  if (length == 0 || length >= MAX_PATH) {
    end = fmt::format_to_n(buffer, size - 1, "{:016X}", address).out;
  } else {
    const wchar_t* name = path;
    for (const wchar_t* p = path; *p != 0; ++p)
      if (*p == L'\\' || *p == L'/') name = p + 1;
    char utf8[MAX_PATH * 3];
    if (WideCharToMultiByte(CP_UTF8, 0, name, -1, utf8, sizeof utf8, nullptr, nullptr) <= 0) utf8[0] = 0;
    end = fmt::format_to_n(buffer, size - 1, "{}+{:X}", utf8, address - reinterpret_cast<uintptr_t>(module)).out;
  }
  *end = 0;
}

void LogStackWalk(CONTEXT context, std::string_view prefix) {
  FaultLog log;
  WalkStack(context, prefix, log);
}

void LogStackTrace(std::string_view title) {
  void* frames[kTraceFrames];
  const USHORT count = RtlCaptureStackBackTrace(1, kTraceFrames, frames, nullptr);
  LogFormat("[stack] {}", title);
  char where[kAddressText];
  for (USHORT i = 0; i < count && frames[i] != nullptr; ++i) {
    FormatCodeAddress(reinterpret_cast<uintptr_t>(frames[i]), where, sizeof where);
    LogFormat("[stack]   #{} {}", i, where);
  }
}

void StartProbe(uintptr_t codeAddress, int hits, uintptr_t objectFilter, uintptr_t byteFilter) {
  uintptr_t generation = 0;
  {
    std::lock_guard lock(g_armLock);
    g_objectFilter = objectFilter;
    g_byteFilter = byteFilter;
    g_probeMode = true;
    g_hitsLeft = hits;
    generation = ++g_generation;
    g_target = codeAddress;
  }
  LogFormat("[probe] watching calls to {} for {} hit(s)", fmt::ptr(reinterpret_cast<const void*>(codeAddress)), hits);
  StartShortThread(SetBreakpointsThread, generation);
}

void StartWatch(uintptr_t dataAddress, int hits, bool compareAsInteger) {
  uint32_t now = 0;
  SafeRead32(dataAddress, &now);
  uintptr_t generation = 0;
  {
    std::lock_guard lock(g_armLock);
    g_probeMode = false;
    g_compareAsInteger = compareAsInteger;
    g_hitsLeft = hits;
    g_lastValue = now;
    generation = ++g_generation;
    g_target = dataAddress;
  }
  LogFormat("[watch] watching writes to {} for {} hit(s)", fmt::ptr(reinterpret_cast<const void*>(dataAddress)), hits);
  StartShortThread(SetBreakpointsThread, generation);
}

void SetBreakpointOnAllThreads(uintptr_t address) {
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return;
  const DWORD process = GetCurrentProcessId();
  const DWORD self = GetCurrentThreadId();
  const bool probe = g_probeMode;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry)) {
    if (entry.th32OwnerProcessID != process || entry.th32ThreadID == self) continue;
    HANDLE thread =
        OpenThread(THREAD_SUSPEND_RESUME | THREAD_GET_CONTEXT | THREAD_SET_CONTEXT, FALSE, entry.th32ThreadID);
    if (thread == nullptr) continue;
    if (SuspendThread(thread) != static_cast<DWORD>(-1)) {
      CONTEXT context{};
      context.ContextFlags = CONTEXT_DEBUG_REGISTERS;
      if (GetThreadContext(thread, &context)) {
        if (address != 0) {
          context.Dr0 = address;
          context.Dr7 = ArmBreakpoint0(context.Dr7, probe);
        } else {
          context.Dr7 = DisarmBreakpoint0(context.Dr7);
        }
        SetThreadContext(thread, &context);
      }
      ResumeThread(thread);
    }
    CloseHandle(thread);
  }
  CloseHandle(snapshot);
}

}  // namespace qor::client
