#pragma once
// The launcher's window: class, procedure, creation and the UI thread's loop.

#include <windows.h>

#include <chrono>
#include <optional>
#include <string>

#include "launcher/LauncherDevice.h"

namespace qor::launcher {

inline constexpr wchar_t kWindowClassName[] = L"qor_launcher";
inline constexpr wchar_t kWindowTitle[] = L"Tarvex";

LRESULT CALLBACK LauncherWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

struct ClientSize {
  UINT width = 0;
  UINT height = 0;
};

// The client size stored by the last WM_SIZE that was not a minimise; taking it clears it.
std::optional<ClientSize> TakePendingResize();

ATOM RegisterLauncherClass(HINSTANCE instance);

// Sized by `scale` (1.0 is 96 dpi) and centred on the primary screen; asks for a dark title bar.
HWND CreateLauncherWindow(HINSTANCE instance, float scale);

// What the loop drives each round on the UI thread.
class LoopClient {
 public:
  virtual ~LoopClient() = default;
  virtual bool RestartRequested() = 0;
  virtual void Tick() = 0;
  virtual void Draw() = 0;  // inside a Dear ImGui frame
};

struct LoopOptions {
  std::chrono::milliseconds minimisedSleep{50};
  UINT presentInterval = 1;
};

// Until the quit message or a restart request (which starts the launcher again). Dear ImGui and its
// Win32 and Direct3D 11 back ends must be set up.
void RunMainLoop(HWND window, GraphicsDevice& graphics, LoopClient& client, const std::wstring& launcherFolder,
                 const LoopOptions& options = {});

// The running executable again with --updated, minimised and inactive when asked; logs a failure.
bool StartLauncherAgain(const std::wstring& launcherFolder, bool minimised);
// The same with the executable named by the caller.
bool StartLauncherAgain(const std::wstring& launcherFolder, bool minimised, const std::wstring& executable);

}  // namespace qor::launcher
