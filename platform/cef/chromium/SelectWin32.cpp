#include <windows.h>

#include "platform/cef/chromium/ChromiumRuntime.h"

namespace cef_chromium {

bool Selected() {
  HMODULE library = GetModuleHandleW(L"libcef.dll");
  return library && GetProcAddress(library, kSelectExport);
}

}  // namespace cef_chromium
