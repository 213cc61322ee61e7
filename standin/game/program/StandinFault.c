/* A real crash on purpose, for the crash handler's test: QOR_STANDIN_FAULT_FRAME=N makes the render thread
   write to an unmapped address after N frames. */

#include <windows.h>

#include "StandinRender.h"

static volatile ULONG_PTR g_unmapped = 0x10;

__attribute__((noinline)) void StandinRenderFault(void) { *(volatile int*)g_unmapped = 1; }

void StandinFaultAt(UINT frame, StandinLogFunction log) {
  static int read = 0;
  static UINT faultFrame = 0;
  if (!read) {
    wchar_t text[16];
    const DWORD n = GetEnvironmentVariableW(L"QOR_STANDIN_FAULT_FRAME", text, 16);
    for (DWORD i = 0; n < 16 && i < n && text[i] >= L'0' && text[i] <= L'9'; ++i)
      faultFrame = faultFrame * 10 + (UINT)(text[i] - L'0');
    read = 1;
  }
  if (faultFrame == 0 || frame != faultFrame) return;
  if (log != NULL) {
    char line[96];
    wsprintfA(line, "faulting on purpose at offset %lX",
              (unsigned long)((ULONG_PTR)&StandinRenderFault - (ULONG_PTR)GetModuleHandleW(NULL)));
    log(line);
  }
  StandinRenderFault();
}
