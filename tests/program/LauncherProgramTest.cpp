// The built qor_launcher.exe run as a process of its own, in a folder of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "launcher/LauncherSettings.h"
#include "shared/Settings.h"
#include "tests/program/LauncherPaths.h"
#include "tests/support/TempFolder.h"

namespace qor::launcher {
namespace {

struct FoundWindow {
  DWORD processId;
  HWND window;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<FoundWindow*>(data);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  if (owner == found->processId && std::wstring(name) == L"qor_launcher" && IsWindowVisible(window)) {
    found->window = window;
    return FALSE;
  }
  return TRUE;
}

class LauncherProgramTest : public testing::Test {
 protected:
  void SetUp() override {
    exe_ = folder_.path() / "qor_launcher.exe";
    std::filesystem::copy_file(test::BuiltLauncherPath(), exe_);
  }
  void TearDown() override {
    if (process_.hProcess != nullptr) {
      if (WaitForSingleObject(process_.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process_.hProcess, 99);
        WaitForSingleObject(process_.hProcess, 5000);
      }
      CloseHandle(process_.hThread);
      CloseHandle(process_.hProcess);
    }
  }
  void Start(const std::wstring& arguments) {
    std::wstring commandLine = L"\"" + exe_.wstring() + L"\" " + arguments;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    ASSERT_TRUE(CreateProcessW(exe_.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder_.path().c_str(), &startup, &process_));
  }
  // The launcher's visible window, or null when none came up in time.
  HWND WaitForWindow(DWORD timeoutMs) {
    const ULONGLONG end = GetTickCount64() + timeoutMs;
    FoundWindow found{process_.dwProcessId, nullptr};
    while (found.window == nullptr && GetTickCount64() < end) {
      if (WaitForSingleObject(process_.hProcess, 50) != WAIT_TIMEOUT) {
        break;
      }
      EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&found));
    }
    return found.window;
  }
  DWORD WaitForExit(DWORD timeoutMs) {
    EXPECT_EQ(WaitForSingleObject(process_.hProcess, timeoutMs), WAIT_OBJECT_0);
    DWORD code = 0;
    GetExitCodeProcess(process_.hProcess, &code);
    return code;
  }
  std::string LogText() {
    std::ifstream file(folder_.path() / "qor_launcher.log", std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  qor::test::TempFolder folder_;
  std::filesystem::path exe_;
  PROCESS_INFORMATION process_{};
};

TEST_F(LauncherProgramTest, OpensItsWindowAndClosesWithExitCodeZero) {
  for (const wchar_t* arguments : {L"", L"--offline"}) {
    SCOPED_TRACE(testing::PrintToString(std::wstring(arguments)));
    TearDown();
    process_ = {};
    Start(arguments);
    HWND window = WaitForWindow(30000);
    ASSERT_NE(window, nullptr);
    wchar_t title[32] = {};
    GetWindowTextW(window, title, 32);
    EXPECT_STREQ(title, L"Tarvex");
    PostMessageW(window, WM_CLOSE, 0, 0);
    EXPECT_EQ(WaitForExit(30000), 0u);
    EXPECT_NE(LogText().find("[launcher] Tarvex launcher started"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder_.path() / "imgui.ini"));
  }
}

TEST_F(LauncherProgramTest, PlayRunsWithoutAWindowAndGivesTheStartsOutcome) {
  // The game named in the settings, so that the Steam registry value plays no part here.
  const std::filesystem::path game = folder_.path() / "game" / "pc" / "Mafia II Definitive Edition.exe";
  std::filesystem::create_directories(game.parent_path());
  std::filesystem::copy_file(test::BuiltStandinGamePath(), game);
  const std::wstring ini = (folder_.path() / "qor.ini").wstring();
  WriteIniString(ini, "launcher", "de_path", PathToUtf8(game.wstring()));
  SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"1000");

  // Without the client library the start fails.
  Start(L"--play --offline");
  EXPECT_EQ(WaitForExit(30000), 1u);
  EXPECT_NE(LogText().find(" is missing next to the launcher"), std::string::npos);
  TearDown();
  process_ = {};

  std::filesystem::copy_file(test::BuiltClientPath(), folder_.path() / "qor_client_de.dll");
  Start(L"--offline --play");
  EXPECT_EQ(WaitForExit(30000), 0u);
  const std::string log = LogText();
  const size_t at = log.find("[launcher] game started (pid ");
  ASSERT_NE(at, std::string::npos) << log;
  HANDLE started = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, std::stoul(log.substr(at + 29)));
  if (started != nullptr) {
    if (WaitForSingleObject(started, 10000) == WAIT_TIMEOUT) TerminateProcess(started, 1);
    CloseHandle(started);
  }
  EXPECT_EQ(ReadIniString(ini, "server", "port", ""), "27015");
}

}  // namespace
}  // namespace qor::launcher
