#include "tests/road/ScreenshotLaunch.h"

#include <windows.h>

#include <string>

#include "shared/Settings.h"

namespace qor::test {

launcher::LaunchResult LaunchForScreenshots(const LauncherFolder& f, uint16_t port, const ScreenshotPlan& plan) {
  WriteIniString(f.ini.wstring(), "server", "host", "127.0.0.1");
  WriteIniString(f.ini.wstring(), "server", "port", std::to_string(port));
  SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"60000");
  SetEnvironmentVariableW(L"QOR_STANDIN_SCREENSHOTS", plan.setting.c_str());
  launcher::LaunchResult r = launcher::LaunchGame(f.gameExe.wstring(), f.client.wstring());
  SetEnvironmentVariableW(L"QOR_STANDIN_SCREENSHOTS", nullptr);
  return r;
}

}  // namespace qor::test
