#include <windows.h>

#include <atomic>
#include <cstdint>
#include <string>
#include <thread>

#include "client/game/crash/CrashRules.h"
#include "tests/support/DataBreakpoints.h"

namespace qor::test {
namespace {

volatile uint32_t g_watched = 0;
std::atomic<bool> g_asking{false};
std::atomic<bool> g_trapped{false};

LONG CALLBACK OnWatchTrap(EXCEPTION_POINTERS* info) {
  if (!g_asking || info->ExceptionRecord->ExceptionCode != EXCEPTION_SINGLE_STEP || (info->ContextRecord->Dr6 & 1) == 0)
    return EXCEPTION_CONTINUE_SEARCH;
  g_trapped = true;
  info->ContextRecord->Dr6 = 0;
  return EXCEPTION_CONTINUE_EXECUTION;
}

std::string Failed(const char* call) {
  return std::string(call) + " failed with error " + std::to_string(GetLastError());
}

// Sets (or with 0 clears) the crash handler's write watch in `thread`'s breakpoint 0, from a thread of its own: a
// running thread cannot change its own debug registers.
std::string SetWriteWatch(HANDLE thread, uintptr_t address) {
  std::string error;
  std::thread([&] {
    if (SuspendThread(thread) == static_cast<DWORD>(-1)) {
      error = Failed("SuspendThread");
      return;
    }
    CONTEXT context{};
    context.ContextFlags = CONTEXT_DEBUG_REGISTERS;
    if (!GetThreadContext(thread, &context)) {
      error = Failed("GetThreadContext");
    } else {
      if (address != 0) context.Dr0 = address;
      context.Dr7 = address != 0 ? client::ArmBreakpoint0(context.Dr7, false) : client::DisarmBreakpoint0(context.Dr7);
      const DWORD64 wanted = context.Dr7;
      CONTEXT back{};
      back.ContextFlags = CONTEXT_DEBUG_REGISTERS;
      if (!SetThreadContext(thread, &context)) {
        error = Failed("SetThreadContext");
      } else if (!GetThreadContext(thread, &back)) {
        error = Failed("GetThreadContext");
      } else if (back.Dr7 != wanted || (address != 0 && back.Dr0 != address)) {
        error = "the thread's debug registers did not keep the watch";
      }
    }
    ResumeThread(thread);
  }).join();
  return error;
}

std::string Ask() {
  HANDLE self = nullptr;
  if (!DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                       DUPLICATE_SAME_ACCESS))
    return Failed("DuplicateHandle");
  PVOID handler = AddVectoredExceptionHandler(1, OnWatchTrap);
  g_asking = true;
  std::string why = SetWriteWatch(self, reinterpret_cast<uintptr_t>(&g_watched));
  if (why.empty()) {
    g_watched = g_watched + 1;
    const std::string cleared = SetWriteWatch(self, 0);
    if (!g_trapped) {
      why = "a write watch set through the thread's context and read back armed did not trap on a write";
    } else if (!cleared.empty()) {
      why = "the write watch trapped, but clearing it: " + cleared;
    }
  }
  g_asking = false;
  RemoveVectoredExceptionHandler(handler);
  CloseHandle(self);
  return why;
}

}  // namespace

const std::string& WhyDataBreakpointsDoNotFire() {
  static const std::string why = Ask();
  return why;
}

}  // namespace qor::test
