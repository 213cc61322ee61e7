#include "launcher/LauncherWindow.h"

#include <dwmapi.h>
#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>

#include <thread>

#include "launcher/LauncherWindowSize.h"
#include "shared/Log.h"

extern IMGUI_IMPL_API LRESULT ImGui_ImplWin32_WndProcHandler(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

namespace qor::launcher {
namespace {

// Written by the window procedure and read by the loop, both on the UI thread.
ClientSize pendingSize;

}  // namespace

LRESULT CALLBACK LauncherWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (ImGui_ImplWin32_WndProcHandler(window, message, wParam, lParam)) {
    return 1;
  }
  switch (message) {
    case WM_DESTROY:
      PostQuitMessage(0);
      return 0;
    case WM_SIZE:
      if (wParam != SIZE_MINIMIZED) {
        pendingSize.width = LOWORD(lParam);
        pendingSize.height = HIWORD(lParam);
      }
      return 0;
    case WM_GETMINMAXINFO: {
      auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
      info->ptMinTrackSize.x = kMinimumWidth;
      info->ptMinTrackSize.y = kMinimumHeight;
      return 0;
    }
    case WM_SYSCOMMAND:
      if ((wParam & 0xFFF0) == SC_KEYMENU) {
        return 0;  // Alt alone does not open the window menu
      }
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

std::optional<ClientSize> TakePendingResize() {
  if (pendingSize.width == 0 || pendingSize.height == 0) {
    return std::nullopt;
  }
  const ClientSize size = pendingSize;
  pendingSize = {};
  return size;
}

ATOM RegisterLauncherClass(HINSTANCE instance) {
  WNDCLASSEXW windowClass{};
  windowClass.cbSize = sizeof(windowClass);
  windowClass.style = CS_CLASSDC;
  windowClass.lpfnWndProc = LauncherWndProc;
  windowClass.hInstance = instance;
  windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512));  // IDC_ARROW
  windowClass.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(1));
  windowClass.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(1), IMAGE_ICON,
                                                      GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), 0));
  windowClass.lpszClassName = kWindowClassName;
  return RegisterClassExW(&windowClass);
}

HWND CreateLauncherWindow(HINSTANCE instance, float scale) {
  const int screenWidth = GetSystemMetrics(SM_CXSCREEN), screenHeight = GetSystemMetrics(SM_CYSCREEN);
  RECT work{0, 0, screenWidth, screenHeight};
  SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);  // of the primary monitor; the screen when refused
  const WindowRect rect = InitialWindowRect(scale, screenWidth, screenHeight,
                                            WindowRect{work.left, work.top, static_cast<int>(work.right - work.left),
                                                       static_cast<int>(work.bottom - work.top)});
  HWND window = CreateWindowExW(0, kWindowClassName, kWindowTitle, WS_OVERLAPPEDWINDOW, rect.x, rect.y, rect.width,
                                rect.height, nullptr, nullptr, instance, nullptr);
  if (window != nullptr) {
    const BOOL dark = TRUE;
    DwmSetWindowAttribute(window, 20, &dark, sizeof(dark));  // DWMWA_USE_IMMERSIVE_DARK_MODE; may be refused
  }
  return window;
}

bool StartLauncherAgain(const std::wstring& launcherFolder, bool minimised) {
  wchar_t executable[MAX_PATH] = {};
  GetModuleFileNameW(nullptr, executable, MAX_PATH);
  return StartLauncherAgain(launcherFolder, minimised, executable);
}

bool StartLauncherAgain(const std::wstring& launcherFolder, bool minimised, const std::wstring& executable) {
  std::wstring commandLine = L"\"" + executable + L"\" --updated";
  STARTUPINFOW startup{};
  startup.cb = sizeof(startup);
  if (minimised) {
    startup.dwFlags = STARTF_USESHOWWINDOW;
    startup.wShowWindow = SW_SHOWMINNOACTIVE;
  }
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(executable.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                      launcherFolder.c_str(), &startup, &process)) {
    LogFormat("[launcher] restart failed ({})", GetLastError());
    return false;
  }
  CloseHandle(process.hThread);
  CloseHandle(process.hProcess);
  return true;
}

void RunMainLoop(HWND window, GraphicsDevice& graphics, LoopClient& client, const std::wstring& launcherFolder,
                 const LoopOptions& options) {
  for (;;) {
    bool quit = false;
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
      if (message.message == WM_QUIT) {
        quit = true;
      }
    }
    if (quit) {
      return;
    }
    if (client.RestartRequested()) {
      StartLauncherAgain(launcherFolder, IsIconic(window) != FALSE);
      // The same shutdown as a closed window: the window goes before the device and swap chain are released.
      DestroyWindow(window);
      return;
    }
    client.Tick();
    if (IsIconic(window)) {
      std::this_thread::sleep_for(options.minimisedSleep);
      continue;
    }
    if (const std::optional<ClientSize> size = TakePendingResize()) {
      ResizeRenderTarget(graphics, size->width, size->height);
    }
    ImGui_ImplDX11_NewFrame();
    ImGui_ImplWin32_NewFrame();
    ImGui::NewFrame();
    client.Draw();
    ImGui::Render();
    const float clear[4] = {0.09f, 0.09f, 0.10f, 1.0f};
    graphics.context->OMSetRenderTargets(1, &graphics.target, nullptr);
    graphics.context->ClearRenderTargetView(graphics.target, clear);
    ImGui_ImplDX11_RenderDrawData(ImGui::GetDrawData());
    graphics.swapChain->Present(options.presentInterval, 0);
  }
}

}  // namespace qor::launcher
