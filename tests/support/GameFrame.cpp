#include "tests/support/GameFrame.h"

extern "C" {
int qor_test_GameFrame(void (*body)(void*), void* context, DWORD catches);
extern const char qor_test_GameFrameCaught[];
EXCEPTION_DISPOSITION qor_test_GameFrameHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                                DISPATCHER_CONTEXT* dispatch);
}

// [rsp+32] keeps the code the frame catches, above the body's shadow space.
asm(".text\n"
    ".intel_syntax noprefix\n"
    ".globl qor_test_GameFrame\n"
    ".def qor_test_GameFrame; .scl 2; .type 32; .endef\n"
    ".p2align 4\n"
    ".seh_proc qor_test_GameFrame\n"
    "qor_test_GameFrame:\n"
    "  sub rsp, 40\n"
    "  .seh_stackalloc 40\n"
    "  .seh_endprologue\n"
    "  mov dword ptr [rsp + 32], r8d\n"
    "  mov rax, rcx\n"
    "  mov rcx, rdx\n"
    "  call rax\n"
    "  mov eax, 1\n"
    "  add rsp, 40\n"
    "  ret\n"
    ".globl qor_test_GameFrameCaught\n"
    "qor_test_GameFrameCaught:\n"
    "  xor eax, eax\n"
    "  add rsp, 40\n"
    "  ret\n"
    "  .seh_handler qor_test_GameFrameHandler, @except, @unwind\n"
    ".seh_endproc\n"
    ".att_syntax prefix\n");

namespace qor::test {

std::atomic<int> g_gameFrameCleanups{0};

bool RunInGameFrame(void (*body)(void*), void* context, DWORD catches) {
  return qor_test_GameFrame(body, context, catches) != 0;
}

}  // namespace qor::test

extern "C" EXCEPTION_DISPOSITION qor_test_GameFrameHandler(EXCEPTION_RECORD* record, void* frame, CONTEXT* context,
                                                           DISPATCHER_CONTEXT* dispatch) {
  if ((record->ExceptionFlags & EXCEPTION_UNWINDING) != 0) {
    if ((record->ExceptionFlags & EXCEPTION_TARGET_UNWIND) == 0) ++qor::test::g_gameFrameCleanups;
    return ExceptionContinueSearch;
  }
  if (record->ExceptionCode != *reinterpret_cast<const DWORD*>(static_cast<char*>(frame) + 32))
    return ExceptionContinueSearch;
  RtlUnwindEx(frame, const_cast<char*>(qor_test_GameFrameCaught), record, nullptr, context, dispatch->HistoryTable);
  return ExceptionContinueSearch;
}
