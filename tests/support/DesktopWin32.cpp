#include "tests/support/Desktop.h"

#include <gtest/gtest.h>

namespace qor::test {

HWND MakeTestWindow(const wchar_t* className, const wchar_t* title, int width, int height) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.hInstance = GetModuleHandleW(nullptr);
  wc.lpszClassName = className;
  RegisterClassW(&wc);
  RECT rect{0, 0, width, height};
  AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
  HWND window = CreateWindowW(className, title, WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                              rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, nullptr);
  if (window != nullptr) ShowWindow(window, SW_SHOWNOACTIVATE);
  return window;
}

void StartXdotool(const std::string& title, const std::string& commands) {
  std::string line = "/usr/bin/xdotool search --name \"^" + title + "$\" " + commands;
  STARTUPINFOA startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  ASSERT_TRUE(CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process))
      << line;
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
}

}  // namespace qor::test
