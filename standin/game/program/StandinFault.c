/* A real crash on purpose, for the crash handler's test: QOR_STANDIN_FAULT_FRAME=N makes the render thread
   write to an unmapped address after N frames, or overflow its stack when QOR_STANDIN_FAULT_KIND is
   "overflow". */

#include <windows.h>

#include "StandinRender.h"

static volatile ULONG_PTR g_unmapped = 0x10;

static volatile int g_depthLimit = 0x7FFFFFFF;

__attribute__((noinline)) void StandinRenderFault(void) { *(volatile int*)g_unmapped = 1; }

__attribute__((noinline)) int StandinRenderOverflow(int depth) {
  volatile char frame[512];
  frame[0] = (char)depth;
  if (depth >= g_depthLimit) return frame[0];
  return StandinRenderOverflow(depth + 1) + frame[0];
}

void StandinFaultAt(UINT frame, StandinLogFunction log) {
  static int read = 0;
  static UINT faultFrame = 0;
  static int overflow = 0;
  if (!read) {
    wchar_t text[16];
    const DWORD n = GetEnvironmentVariableW(L"QOR_STANDIN_FAULT_FRAME", text, 16);
    for (DWORD i = 0; n < 16 && i < n && text[i] >= L'0' && text[i] <= L'9'; ++i)
      faultFrame = faultFrame * 10 + (UINT)(text[i] - L'0');
    overflow = GetEnvironmentVariableW(L"QOR_STANDIN_FAULT_KIND", text, 16) == 8 && lstrcmpW(text, L"overflow") == 0;
    read = 1;
  }
  if (faultFrame == 0 || frame != faultFrame) return;
  if (log != NULL) {
    char line[96];
    const ULONG_PTR site = overflow ? (ULONG_PTR)&StandinRenderOverflow : (ULONG_PTR)&StandinRenderFault;
    wsprintfA(line, "faulting on purpose at offset %lX", (unsigned long)(site - (ULONG_PTR)GetModuleHandleW(NULL)));
    log(line);
  }
  if (overflow)
    StandinRenderOverflow(0);
  else
    StandinRenderFault();
}
