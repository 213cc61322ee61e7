/* The Chromium-backed libcef.dll: loading it from the cef folder selects the runtime that drives Chromium. */
#include <windows.h>

__declspec(dllexport) int qor_chromium_runtime(void) { return 1; }

BOOL WINAPI DllMain(HINSTANCE instance, DWORD reason, LPVOID reserved) {
  (void)instance;
  (void)reason;
  (void)reserved;
  return TRUE;
}
