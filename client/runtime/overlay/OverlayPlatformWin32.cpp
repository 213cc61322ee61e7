#include <windows.h>

#include <shellapi.h>

#include "client/runtime/overlay/OverlayPlatform.h"
#include "shared/Utf.h"

namespace qor::client {
namespace {

class Win32OverlayPlatform final : public OverlayPlatform {
 public:
  bool KeyDown(int virtualKey) override { return (GetAsyncKeyState(virtualKey) & 0x8000) != 0; }
  bool ForegroundVisible() override {
    HWND front = GetForegroundWindow();
    return front != nullptr && IsWindowVisible(front);
  }
  bool ForegroundIsOurs() override {
    HWND front = GetForegroundWindow();
    DWORD process = 0;
    if (front != nullptr) GetWindowThreadProcessId(front, &process);
    return front != nullptr && process == GetCurrentProcessId();
  }
  void OpenWebSite(const std::string& address) override {
    ShellExecuteW(nullptr, L"open", Utf8ToWide(address).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
};

}  // namespace

std::unique_ptr<OverlayPlatform> MakeSystemOverlayPlatform() { return std::make_unique<Win32OverlayPlatform>(); }

}  // namespace qor::client
