#include <windows.h>

#include <imgui.h>
#include <imgui_impl_dx11.h>
#include <imgui_impl_win32.h>
#include <shellapi.h>

#include <string>
#include <vector>

#include "launcher/CommandLine.h"
#include "launcher/Fonts.h"
#include "launcher/Headless.h"
#include "launcher/LauncherApp.h"
#include "launcher/LauncherDevice.h"
#include "launcher/LauncherSettings.h"
#include "launcher/LauncherTexts.h"
#include "launcher/LauncherWindow.h"
#include "launcher/UpdateCleanup.h"
#include "launcher/UpdaterWin32.h"
#include "shared/LauncherClientContract.h"
#include "shared/Log.h"
#include "shared/ModuleDirectory.h"
#include "shared/TextLookup.h"
#include "shared/Utf.h"

namespace {

using namespace qor::launcher;

std::vector<std::wstring> ProgramArguments() {
  std::vector<std::wstring> arguments;
  int count = 0;
  wchar_t** list = CommandLineToArgvW(GetCommandLineW(), &count);
  if (list == nullptr) {
    return arguments;
  }
  for (int i = 1; i < count; ++i) {
    arguments.emplace_back(list[i]);
  }
  LocalFree(list);
  return arguments;
}

int RunWindowed(HINSTANCE instance, int showCommand, const std::wstring& folder, bool updated) {
  // The launcher object reads its own copy of the settings.
  qor::SetLanguage(LoadSettings(qor::SettingsFileIn(folder)).language);
  if (updated) StartSecondCleanup(folder);

  ImGui_ImplWin32_EnableDpiAwareness();
  const float scale = ImGui_ImplWin32_GetDpiScaleForMonitor(MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY));
  RegisterLauncherClass(instance);
  HWND window = CreateLauncherWindow(instance, scale);

  GraphicsDevice graphics;
  if (FAILED(CreateGraphicsDevice(window, graphics))) {
    const std::wstring text = qor::Utf8ToWide(Tr(LauncherText::kDirect3DFailed));
    MessageBoxW(window, text.c_str(), kWindowTitle, MB_OK | MB_ICONERROR);
    return 1;
  }
  CreateRenderTarget(graphics);
  // The start-up's own show command: SW_SHOWDEFAULT unless the starter asked for another (a restart while
  // minimised asks for SW_SHOWMINNOACTIVE), which Wine honours only this way.
  ShowWindow(window, showCommand);
  UpdateWindow(window);

  IMGUI_CHECKVERSION();
  ImGui::CreateContext();
  ImGui::GetIO().IniFilename = nullptr;
  const LauncherFonts fonts = LoadFonts(scale);
  ImGui::GetStyle().ScaleAllSizes(scale);
  ImGui_ImplWin32_Init(window);
  ImGui_ImplDX11_Init(graphics.device, graphics.context);

  {
    LauncherApp app(folder, fonts, updated, WinHttpUpdaterOptions());
    RunMainLoop(window, graphics, app, folder);

    ImGui_ImplDX11_Shutdown();
    ImGui_ImplWin32_Shutdown();
    ImGui::DestroyContext();
    graphics.Release();
    DestroyWindow(window);
    UnregisterClassW(kWindowClassName, instance);
  }
  return 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand) {
  const std::wstring folder = qor::GetModuleDirectory(nullptr);
  qor::OpenLogFile(folder + L"\\qor_launcher.log");
  qor::Log("[launcher] Tarvex launcher started");
  CleanupAfterUpdate(folder, true);
  const CommandLineSwitches switches = ParseCommandLine(ProgramArguments());
  if (switches.play) {
    return RunHeadless(folder, switches.offline);
  }
  return RunWindowed(instance, showCommand, folder, switches.updated);
}
