#include <windows.h>

#include "shared/Log.h"
#include "shared/ModuleDirectory.h"

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  const std::wstring folder = qor::GetModuleDirectory(nullptr);
  qor::OpenLogFile(folder + L"\\qor_launcher.log");
  qor::Log("[launcher] Tarvex launcher started");
  return 0;
}
