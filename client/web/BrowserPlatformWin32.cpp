#include <windows.h>

#include "client/web/BrowserPlatform.h"
#include "client/web/InputForwarding.h"

namespace qor::client {

static_assert(kWmKeyDown == WM_KEYDOWN && kWmKeyUp == WM_KEYUP && kWmChar == WM_CHAR && kWmDeadChar == WM_DEADCHAR);
static_assert(kWmSysKeyDown == WM_SYSKEYDOWN && kWmSysKeyUp == WM_SYSKEYUP && kWmSysChar == WM_SYSCHAR);

LibraryLoad LoadFrameworkLibrary(const std::filesystem::path& file) {
  if (LoadLibraryExW(file.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH)) return {true, 0};
  return {false, GetLastError()};
}

std::string NarrowPathText(const std::filesystem::path& path) {
  const std::wstring& wide = path.native();
  if (wide.empty()) return {};
  int size = WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string out(static_cast<size_t>(size > 0 ? size : 0), '\0');
  if (size > 0) {
    WideCharToMultiByte(CP_ACP, 0, wide.data(), static_cast<int>(wide.size()), out.data(), size, nullptr, nullptr);
  }
  return out;
}

std::optional<std::wstring> ReadLocalAppData() {
  wchar_t buffer[MAX_PATH];
  DWORD length = GetEnvironmentVariableW(L"LOCALAPPDATA", buffer, MAX_PATH);
  if (length == 0 || length >= MAX_PATH) return std::nullopt;
  return std::wstring(buffer, length);
}

CefMainArgs ProcessMainArgs() { return CefMainArgs(GetModuleHandleW(nullptr)); }

uint32_t HeldKeyModifiers() {
  uint32_t flags = 0;
  if (GetKeyState(VK_SHIFT) & 0x8000) flags |= EVENTFLAG_SHIFT_DOWN;
  if (GetKeyState(VK_CONTROL) & 0x8000) flags |= EVENTFLAG_CONTROL_DOWN;
  if (GetKeyState(VK_MENU) & 0x8000) flags |= EVENTFLAG_ALT_DOWN;
  if (GetKeyState(VK_CAPITAL) & 0x0001) flags |= EVENTFLAG_CAPS_LOCK_ON;
  return flags;
}

}  // namespace qor::client
