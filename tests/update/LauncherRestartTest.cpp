// The launcher updates itself from the test service, restarts with --updated, and the new launcher
// removes the old executable once the old process has gone.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <thread>

#include "launcher/Updater.h"
#include "shared/Settings.h"
#include "shared/Sha256.h"
#include "tests/peers/http_service/HttpServiceInfo.h"
#include "tests/support/Files.h"
#include "tests/support/TempFolder.h"

namespace qor::launcher {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

fs::path BuiltLauncher() {
  std::string path = std::string("Z:") + QOR_LAUNCHER_EXE;
  std::replace(path.begin(), path.end(), '/', '\\');
  return path;
}

bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(50ms);
  }
  return true;
}

TEST(LauncherRestart, ReplacesItselfRestartsAndCleansUp) {
  const test::HttpService service = test::TestHttpService();
  test::TempFolder folder;
  const fs::path exe = folder.path() / "qor_launcher.exe";
  fs::copy_file(BuiltLauncher(), exe);
  WriteVersionFile(folder.path(), "1.0");
  WriteIniString((folder.path() / "qor.ini").wstring(), "launcher", "update_url",
                 service.Https("/restart/qor-client.json"));
  // The window also asks the master list at start: keep it on a closed loopback port.
  WriteIniString((folder.path() / "qor.ini").wstring(), "launcher", "master_url", "http://127.0.0.1:9/servers");
  // The new build: the same program with bytes after its image, so it differs on disk.
  const std::string build = test::ReadFile(exe) + std::string("\0qor build 1.1", 14);
  test::ServeFile("restart/qor_launcher.exe", build);
  test::ServeFile("restart/qor-client.json", R"({"version": "1.1", "files": [{"path": "qor_launcher.exe", "size": )" +
                                                 std::to_string(build.size()) + R"(, "sha256": ")" +
                                                 Sha256Hex(*Sha256(build.data(), build.size())) + R"("}]})");

  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION first{};
  std::wstring command = L"\"" + exe.wstring() + L"\"";
  ASSERT_TRUE(CreateProcessW(exe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr, folder.path().c_str(),
                             &startup, &first));
  // The old launcher installs the build, starts the new one and ends.
  EXPECT_EQ(WaitForSingleObject(first.hProcess, 60000), WAIT_OBJECT_0);
  DWORD code = 1;
  GetExitCodeProcess(first.hProcess, &code);
  EXPECT_EQ(code, 0u);
  CloseHandle(first.hThread);
  CloseHandle(first.hProcess);
  EXPECT_EQ(test::ReadFile(exe), build);
  EXPECT_EQ(ReadVersionFile(folder.path()), "1.1");

  // The new launcher's second cleanup pass, 5 s after its start, removes the old executable.
  EXPECT_TRUE(WaitFor(
      [&] {
        return !fs::exists(folder.path() / "qor_launcher.exe.old") &&
               !fs::exists(folder.path() / "update" / "pending-old.txt");
      },
      20s));

  // Close the new launcher by its window and wait for its process by id.
  HWND window = nullptr;
  ASSERT_TRUE(WaitFor([&] { return (window = FindWindowW(L"qor_launcher", nullptr)) != nullptr; }, 20s));
  DWORD pid = 0;
  GetWindowThreadProcessId(window, &pid);
  HANDLE second = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid);
  ASSERT_NE(second, nullptr);
  PostMessageW(window, WM_CLOSE, 0, 0);
  if (WaitForSingleObject(second, 20000) != WAIT_OBJECT_0) TerminateProcess(second, 1);
  CloseHandle(second);
  EXPECT_NE(test::ReadFile(folder.path() / "qor_launcher.log").find("Tarvex launcher started"), std::string::npos);
}

}  // namespace
}  // namespace qor::launcher
