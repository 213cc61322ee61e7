#include <windows.h>

#include "platform/cef/chromium/KeyboardLayout.h"

namespace cef_chromium {

PrintedKey PrintedByKey(int virtualKey, int scanCode, bool shift, bool altGraph, bool capsLock) {
  BYTE state[256] = {};
  if (shift) state[VK_SHIFT] = state[VK_LSHIFT] = 0x80;
  if (altGraph) state[VK_CONTROL] = state[VK_LCONTROL] = state[VK_MENU] = state[VK_RMENU] = 0x80;
  if (capsLock) state[VK_CAPITAL] = 0x01;
  wchar_t text[8];
  // Flag 4 leaves the layout's dead-key state alone, so that a dead key typed in the game's window still
  // combines with the next one.
  int n =
      ToUnicodeEx(static_cast<UINT>(virtualKey), static_cast<UINT>(scanCode), state, text, 8, 4, GetKeyboardLayout(0));
  if (n < 0) return {"", true};
  if (n == 0) return {};
  char utf8[32];
  int size = WideCharToMultiByte(CP_UTF8, 0, text, n, utf8, sizeof utf8, nullptr, nullptr);
  return {std::string(utf8, static_cast<size_t>(size > 0 ? size : 0))};
}

}  // namespace cef_chromium
