#include "client/game/EngineGuard.h"

#include <windows.h>

#include <mutex>

namespace qor::client {
namespace {

struct GuardFrame {
  void* jump[5];  // __builtin_setjmp's buffer
  GuardFrame* outer;
};

thread_local GuardFrame* t_innermost = nullptr;
thread_local int t_depth = 0;

[[noreturn]] void RecoverFromFault() { __builtin_longjmp(t_innermost->jump, 1); }

// Errors and warnings (access violations, divide by zero, illegal instructions, breakpoints) are caught;
// informational codes such as C++ throws, debug-print and thread-name notices pass on.
bool IsFault(DWORD code) { return (code & 0x80000000u) != 0; }

LONG CALLBACK GuardHandler(EXCEPTION_POINTERS* info) {
  if (t_innermost == nullptr || !IsFault(info->ExceptionRecord->ExceptionCode)) return EXCEPTION_CONTINUE_SEARCH;
  CONTEXT* context = info->ContextRecord;
  // Below the faulting frame, 16-aligned then as if called.
  context->Rsp = ((context->Rsp - 512) & ~static_cast<DWORD64>(15)) - 8;
  context->Rip = reinterpret_cast<DWORD64>(&RecoverFromFault);
  return EXCEPTION_CONTINUE_EXECUTION;
}

void InstallHandler() {
  static std::once_flag once;
  std::call_once(once, [] { AddVectoredExceptionHandler(1, GuardHandler); });
}

}  // namespace

int EngineGuardDepth() { return t_depth; }

__attribute__((noinline)) bool RunGuarded(void (*body)(void*), void* context) {
  InstallHandler();
  GuardFrame frame;
  frame.outer = t_innermost;
  if (__builtin_setjmp(frame.jump) != 0) {
    t_innermost = frame.outer;
    --t_depth;
    return false;
  }
  t_innermost = &frame;
  ++t_depth;
  body(context);
  t_innermost = frame.outer;
  --t_depth;
  return true;
}

}  // namespace qor::client
