// The built qor_launcher.exe run as a process of its own, in a folder of its own.
#include <windows.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "launcher/LauncherSettings.h"
#include "launcher/LauncherWindow.h"
#include "launcher/PackPaths.h"
#include "shared/Enet.h"
#include "shared/Log.h"
#include "shared/NarrowPath.h"
#include "shared/Settings.h"
#include "tests/peers/pack_server/PackServer.h"
#include "tests/program/LauncherPaths.h"
#include "tests/support/Files.h"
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
    // The window asks the master list and the update service at start: keep both on a closed loopback port.
    const std::wstring ini = (folder_.path() / "qor.ini").wstring();
    WriteIniString(ini, "launcher", "master_url", "http://127.0.0.1:9/servers");
    WriteIniString(ini, "launcher", "update_url", "http://127.0.0.1:9/qor-client.json");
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
  // The game named in the settings, so that the Steam registry value plays no part here; the settings file.
  std::wstring InstallGame() {
    const std::filesystem::path game = folder_.path() / "game" / "pc" / "Mafia II Definitive Edition.exe";
    std::filesystem::create_directories(game.parent_path());
    std::filesystem::copy_file(test::BuiltStandinGamePath(), game);
    const std::wstring ini = (folder_.path() / "qor.ini").wstring();
    WriteIniString(ini, "launcher", "de_path", PathToUtf8(game.wstring()));
    SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"1000");
    return ini;
  }
  // The game that --play left running, found through its log line, waited for and ended.
  void EndStartedGame() {
    const std::string log = LogText();
    const size_t at = log.find("[launcher] game started (pid ");
    ASSERT_NE(at, std::string::npos) << log;
    HANDLE started = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, std::stoul(log.substr(at + 29)));
    if (started != nullptr) {
      if (WaitForSingleObject(started, 10000) == WAIT_TIMEOUT) TerminateProcess(started, 1);
      CloseHandle(started);
    }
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
  const std::wstring ini = InstallGame();

  // Without the client library the start fails.
  Start(L"--play --offline");
  EXPECT_EQ(WaitForExit(30000), 1u);
  EXPECT_NE(LogText().find(" is missing next to the launcher"), std::string::npos);
  TearDown();
  process_ = {};

  std::filesystem::copy_file(test::BuiltClientPath(), folder_.path() / "qor_client_de.dll");
  Start(L"--offline --play");
  EXPECT_EQ(WaitForExit(30000), 0u);
  EndStartedGame();
  EXPECT_EQ(ReadIniString(ini, "server", "port", ""), "27015");
}

// A server that sends no list of packs, as it never answers the request or drops the line when asked, is one
// without packs: --play names no pack folder, keeps the one cached from an earlier visit and starts the game.
TEST_F(LauncherProgramTest, PlayAgainstAServerThatSendsNoPackListStartsTheGameWithoutPacks) {
  const std::wstring ini = InstallGame();
  std::filesystem::copy_file(test::BuiltClientPath(), folder_.path() / "qor_client_de.dll");
  EnetGuard enet;  // the peer's own use of ENet
  for (const bool disconnects : {false, true}) {
    SCOPED_TRACE(disconnects ? "drops the line" : "never answers");
    TearDown();
    process_ = {};
    test::PackServer server;
    server.SetPacks({{"cars", {{"a.bin", "from the server"}}}});
    server.SetAnswerList(disconnects);
    server.SetDisconnectOnList(disconnects);
    const std::filesystem::path cached =
        folder_.path() / "dlc" / PathFromUtf8(ServerFolderName("127.0.0.1", server.port())) / "cars" / "a.bin";
    test::WriteFile(cached, "cached");
    WriteIniString(ini, "server", "host", "127.0.0.1");
    WriteIniString(ini, "server", "port", std::to_string(server.port()));
    WriteIniString(ini, "dlc", "dir", "C:\\old");

    Start(L"--play");
    EXPECT_EQ(WaitForExit(60000), 0u) << LogText();
    EXPECT_EQ(server.ListRequests(), 1);
    EXPECT_NE(LogText().find(" sent no list of packs: the game starts without its packs"), std::string::npos);
    EndStartedGame();
    EXPECT_EQ(ReadIniString(ini, "dlc", "dir", "none"), "none");  // written empty
    EXPECT_EQ(test::ReadFile(cached), "cached");
    EXPECT_TRUE(server.ChunkRequests().empty());
  }
}

// The launcher that a restart starts, found by its window since the restart keeps no handle.
BOOL CALLBACK MatchWindowOfFile(HWND window, LPARAM data) {
  auto* found = reinterpret_cast<std::pair<std::wstring, HWND>*>(data);
  wchar_t name[64] = {};
  GetClassNameW(window, name, 64);
  DWORD owner = 0;
  GetWindowThreadProcessId(window, &owner);
  HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, owner);
  if (process == nullptr) return TRUE;
  wchar_t image[MAX_PATH] = {};
  DWORD size = MAX_PATH;
  const bool same = QueryFullProcessImageNameW(process, 0, image, &size) && _wcsicmp(image, found->first.c_str()) == 0;
  CloseHandle(process);
  if (same && std::wstring(name) == L"qor_launcher") {
    found->second = window;
    return FALSE;
  }
  return TRUE;
}

TEST_F(LauncherProgramTest, ARestartWhileMinimisedStartsTheLauncherMinimisedAndInactive) {
  ASSERT_TRUE(StartLauncherAgain(folder_.path().wstring(), true, exe_.wstring()));
  std::pair<std::wstring, HWND> found{exe_.wstring(), nullptr};
  for (int i = 0; i < 600 && found.second == nullptr; ++i) {
    Sleep(50);
    EnumWindows(MatchWindowOfFile, reinterpret_cast<LPARAM>(&found));
  }
  ASSERT_NE(found.second, nullptr);
  DWORD pid = 0;
  GetWindowThreadProcessId(found.second, &pid);
  process_.hProcess = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, pid);
  ASSERT_NE(process_.hProcess, nullptr);
  for (int i = 0; i < 100 && !IsWindowVisible(found.second); ++i) Sleep(50);
  EXPECT_TRUE(IsIconic(found.second));
  EXPECT_NE(GetForegroundWindow(), found.second);
  PostMessageW(found.second, WM_CLOSE, 0, 0);
  EXPECT_EQ(WaitForExit(30000), 0u);

  // Nothing to start: the failure is logged with the system's code.
  EXPECT_FALSE(StartLauncherAgain(folder_.path().wstring(), false, (folder_.path() / "gone.exe").wstring()));
  bool logged = false;
  for (const std::string& line : GetRecentLogLines())
    logged = logged || line.find("[launcher] restart failed (2)") != std::string::npos;
  EXPECT_TRUE(logged);
}

}  // namespace
}  // namespace qor::launcher
