#include "client/game/engine/EngineGuard.h"

#include <windows.h>

#include <cxxabi.h>
#include <unwind.h>

#include <cstdint>

// The guard is a frame of its own with x64 unwind data, so exceptions reach it in frame order: whatever the
// game raises and handles below it never gets here, and what would leave the body lands at the failure exit.
extern "C" {
int qor_GuardedCall(void (*body)(void*), void* context, _Unwind_Exception** escaped);
extern const char qor_GuardFailed[];
EXCEPTION_DISPOSITION qor_GuardHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                       DISPATCHER_CONTEXT* dispatch);
}

// [rsp+32] of the guard's frame keeps `escaped`, above the body's shadow space.
asm(".text\n"
    ".intel_syntax noprefix\n"
    ".globl qor_GuardedCall\n"
    ".def qor_GuardedCall; .scl 2; .type 32; .endef\n"
    ".p2align 4\n"
    ".seh_proc qor_GuardedCall\n"
    "qor_GuardedCall:\n"
    "  sub rsp, 40\n"
    "  .seh_stackalloc 40\n"
    "  .seh_endprologue\n"
    "  mov qword ptr [rsp + 32], r8\n"
    "  mov rax, rcx\n"
    "  mov rcx, rdx\n"
    "  call rax\n"
    "  mov eax, 1\n"
    "  add rsp, 40\n"
    "  ret\n"
    ".globl qor_GuardFailed\n"
    "qor_GuardFailed:\n"
    "  xor eax, eax\n"
    "  add rsp, 40\n"
    "  ret\n"
    "  .seh_handler qor_GuardHandler, @except\n"
    ".seh_endproc\n"
    ".att_syntax prefix\n");

namespace qor::client {
namespace {

constexpr DWORD kGccThrow = 0x20474343;           // "GCC" with the customer bit: a C++ throw of this runtime
constexpr uint64_t kGxxClass = 0x474E5543432B2B;  // "GNUCC++", the class of this runtime's C++ exceptions

bool IsGxxException(const _Unwind_Exception* e) { return (e->exception_class >> 8) == kGxxClass; }

// A slot of the system's own: reading and writing it never allocates, unlike a thread_local here.
const DWORD g_depthSlot = TlsAlloc();

// TlsGetValue clears the thread's last error; a guarded call's caller and a faulting thread keep theirs.
intptr_t ReadDepth() {
  const DWORD error = GetLastError();
  const auto depth = reinterpret_cast<intptr_t>(TlsGetValue(g_depthSlot));
  SetLastError(error);
  return depth;
}

void AddDepth(intptr_t delta) {
  if (g_depthSlot == TLS_OUT_OF_INDEXES) return;
  TlsSetValue(g_depthSlot, reinterpret_cast<void*>(ReadDepth() + delta));
}

}  // namespace

int EngineGuardDepth() {
  if (g_depthSlot == TLS_OUT_OF_INDEXES) return 0;
  return static_cast<int>(ReadDepth());
}

bool EngineGuardTakes(unsigned long code) { return code != EXCEPTION_STACK_OVERFLOW; }

bool RunGuarded(void (*body)(void*), void* context) {
  _Unwind_Exception* escaped = nullptr;
  AddDepth(1);
  const bool completed = qor_GuardedCall(body, context, &escaped) != 0;
  AddDepth(-1);
  if (escaped == nullptr) return completed;
  // Ended as catch (...) would, or the runtime goes on counting it as in flight.
  if (IsGxxException(escaped)) {
    abi::__cxa_begin_catch(escaped);
    abi::__cxa_end_catch();
  } else {
    _Unwind_DeleteException(escaped);
  }
  return completed;
}

}  // namespace qor::client

// Accepts every exception it takes that reaches the guard's frame and unwinds to the failure exit; frames in
// between run their own clean-up on the way.
extern "C" EXCEPTION_DISPOSITION qor_GuardHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                                  DISPATCHER_CONTEXT* dispatch) {
  if ((record->ExceptionFlags & (EXCEPTION_UNWINDING | EXCEPTION_EXIT_UNWIND)) != 0) return ExceptionContinueSearch;
  if (!qor::client::EngineGuardTakes(record->ExceptionCode)) return ExceptionContinueSearch;
  if (record->ExceptionCode == qor::client::kGccThrow && record->NumberParameters >= 1) {
    // The runtime resumes an unwind that ran clean-up code towards the target it keeps in the exception;
    // point it here, as its own handlers do when they catch.
    auto* thrown = reinterpret_cast<_Unwind_Exception*>(record->ExceptionInformation[0]);
    thrown->private_[1] = reinterpret_cast<_Unwind_Word>(frame);
    thrown->private_[2] = reinterpret_cast<_Unwind_Word>(qor_GuardFailed);
    thrown->private_[3] = 0;
    **reinterpret_cast<_Unwind_Exception***>(static_cast<char*>(frame) + 32) = thrown;
  }
  RtlUnwindEx(frame, const_cast<char*>(qor_GuardFailed), record, nullptr, context, dispatch->HistoryTable);
  return ExceptionContinueSearch;
}
