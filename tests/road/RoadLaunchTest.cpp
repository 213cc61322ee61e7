#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "launcher/LaunchGame.h"
#include "launcher/LauncherSettings.h"
#include "shared/Log.h"
#include "shared/Settings.h"
#include "tests/road/RoadProcess.h"

namespace qor {
namespace {

using launcher::LaunchGame;
using launcher::LaunchResult;
using launcher::PathToUtf8;
using std::chrono::milliseconds;
using std::chrono::steady_clock;

std::string U8(const std::filesystem::path& path) { return PathToUtf8(path.wstring()); }

bool LogHas(const std::string& text) {
  for (const std::string& line : GetRecentLogLines()) {
    if (line.find(text) != std::string::npos) return true;
  }
  return false;
}

bool Loaded(DWORD pid, const std::filesystem::path& library) {
  for (const test::LoadedModule& m : test::ModulesOf(pid)) {
    if (launcher::SameModulePath(m.path, library.wstring())) return true;
  }
  return false;
}

// Games whose pid a test does not learn are still ended by pid.
void EndAll(const std::filesystem::path& exe) {
  for (DWORD pid : test::ProcessesOf(exe)) test::GameProcess end(pid);
}

bool GoneWithin(const std::filesystem::path& exe, milliseconds limit) {
  const auto end = steady_clock::now() + limit;
  while (!test::ProcessesOf(exe).empty()) {
    if (steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(milliseconds(20));
  }
  return true;
}

class LaunchRoad : public testing::Test {
 protected:
  void SetUp() override {
    // The launcher hands its environment to the game: a game left behind by a failing test ends by itself.
    SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"60000");
  }
};

TEST_F(LaunchRoad, GameRunsWithTheClientLoadedAfterItReportedReady) {
  test::LauncherFolder f(test::BuiltFile(QOR_CLIENT_DLL));
  WriteIniString(f.ini.wstring(), "player", "name", "Tester");
  launcher::SaveServerTarget(f.ini.wstring(), "127.0.0.1", 27016);

  // A wait far longer than any load takes here, so that only the client's event can end it, however busy
  // the machine; the missing timeout line then shows that it did.
  const LaunchResult r = LaunchGame(f.gameExe.wstring(), f.client.wstring(), milliseconds(60000));
  test::GameProcess game(r.processId);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(r.error, "");
  ASSERT_NE(r.processId, 0u);
  EXPECT_FALSE(LogHas("did not report ready in time"));

  // The main thread ran after the load and after the launcher had closed the event, which it does only once
  // its wait ended; the wait ended early without the timeout line, so the client had set the event.
  ASSERT_TRUE(test::WaitForText(f.gameLog, "main thread started")) << test::ReadWholeFile(f.gameLog);
  EXPECT_NE(test::ReadWholeFile(f.gameLog).find("client loaded: yes, ready event open: no"), std::string::npos)
      << test::ReadWholeFile(f.gameLog);

  const std::string clientLog = test::ReadWholeFile(f.clientLog);
  const size_t loaded = clientLog.find("[client] qor loaded into Mafia II Definitive Edition\n");
  const size_t player = clientLog.find("[client] player 'Tester', server 127.0.0.1:27016\n");
  const size_t hooks = clientLog.find("[client] hooks installed, waiting for the first frame\n");
  ASSERT_NE(loaded, std::string::npos) << clientLog;
  ASSERT_NE(player, std::string::npos) << clientLog;
  ASSERT_NE(hooks, std::string::npos) << clientLog;
  EXPECT_LT(loaded, player);
  EXPECT_LT(player, hooks);

  const std::filesystem::path runCopy = f.launcher / "qor_client_de.running.dll";
  EXPECT_TRUE(std::filesystem::exists(runCopy));
  EXPECT_TRUE(Loaded(r.processId, runCopy));
  EXPECT_FALSE(Loaded(r.processId, f.client));
  EXPECT_TRUE(LogHas("[launcher] starting " + U8(f.gameExe)));
  EXPECT_TRUE(LogHas("[launcher] injecting " + U8(runCopy)));
  EXPECT_TRUE(LogHas("[launcher] game started (pid " + std::to_string(r.processId) + ")"));
  EXPECT_EQ(WaitForSingleObject(game.handle(), 0), static_cast<DWORD>(WAIT_TIMEOUT)) << "the game runs on";
}

// The game's working folder is its own; a client path relative to the launcher's must still name the copy.
TEST_F(LaunchRoad, RelativeClientPathLoadsTheLaunchersCopy) {
  test::LauncherFolder f(test::BuiltFile(QOR_CLIENT_DLL));
  ASSERT_TRUE(SetCurrentDirectoryW(f.launcher.c_str()));
  const LaunchResult r = LaunchGame(f.gameExe.wstring(), L"qor_client_de.dll");
  test::GameProcess game(r.processId);
  SetCurrentDirectoryW(f.temp.path().c_str());
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_TRUE(Loaded(r.processId, f.launcher / "qor_client_de.running.dll"));
}

TEST_F(LaunchRoad, SecondStartWhileTheGameRunsCannotReplaceTheRunCopy) {
  test::LauncherFolder f(test::BuiltFile(QOR_CLIENT_DLL));
  const LaunchResult first = LaunchGame(f.gameExe.wstring(), f.client.wstring());
  test::GameProcess game(first.processId);
  ASSERT_TRUE(first.ok) << first.error;

  const LaunchResult second = LaunchGame(f.gameExe.wstring(), f.client.wstring());
  const std::string prefix = "could not copy " + U8(f.client) + " (is the game still running?): ";
  EXPECT_FALSE(second.ok);
  EXPECT_EQ(second.processId, 0u);
  EXPECT_EQ(second.error.rfind(prefix, 0), 0u) << second.error;
  EXPECT_GT(second.error.size(), prefix.size()) << "the system's message follows";
  EXPECT_EQ(test::ProcessesOf(f.gameExe), std::vector<DWORD>{first.processId});
}

TEST_F(LaunchRoad, ClientThatIsNotALibraryEndsTheGame) {
  test::LauncherFolder f({});
  std::ofstream(f.client) << "this is not a library";
  const LaunchResult r = LaunchGame(f.gameExe.wstring(), f.client.wstring());
  const bool gone = GoneWithin(f.gameExe, milliseconds(5000));
  EndAll(f.gameExe);
  EXPECT_FALSE(r.ok);
  EXPECT_EQ(r.processId, 0u);
  EXPECT_EQ(r.error, "the game could not load " + U8(f.launcher / "qor_client_de.running.dll"));
  EXPECT_TRUE(gone);
  EXPECT_FALSE(std::filesystem::exists(f.gameLog)) << "the game's own code never ran";
}

TEST_F(LaunchRoad, MissingFilesStartNothing) {
  test::LauncherFolder f(test::BuiltFile(QOR_CLIENT_DLL));
  const std::filesystem::path noGame = f.temp.path() / "elsewhere" / "pc" / "Mafia II Definitive Edition.exe";
  const struct {
    std::filesystem::path game, client;
    std::string error;
  } cases[] = {
      {noGame, f.client, "game not found: " + U8(noGame)},
      {{}, f.client, "game not found: "},
      {f.gameExe, f.launcher / "missing" / "qor_client_de.dll",
       U8(f.launcher / "missing" / "qor_client_de.dll") + " is missing next to the launcher"},
  };
  for (const auto& c : cases) {
    const LaunchResult r = LaunchGame(c.game.wstring(), c.client.wstring());
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.processId, 0u);
    EXPECT_EQ(r.error, c.error);
  }
  EXPECT_FALSE(std::filesystem::exists(f.launcher / "qor_client_de.running.dll")) << "nothing was copied";
  EXPECT_TRUE(test::ProcessesOf(f.gameExe).empty());
  EndAll(f.gameExe);
}

TEST_F(LaunchRoad, ClientThatNeverReportsReadyIsReleasedAfterTheWait) {
  test::LauncherFolder f(test::BuiltFile(QOR_SILENT_LIBRARY));
  const auto start = steady_clock::now();
  const LaunchResult r = LaunchGame(f.gameExe.wstring(), f.client.wstring(), milliseconds(300));
  const auto took = steady_clock::now() - start;
  test::GameProcess game(r.processId);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_GE(took, milliseconds(300));
  EXPECT_TRUE(LogHas("[launcher] the client did not report ready in time, starting the game anyway"));
  ASSERT_TRUE(test::WaitForText(f.gameLog, "main thread started")) << test::ReadWholeFile(f.gameLog);
  EXPECT_NE(test::ReadWholeFile(f.gameLog).find("client loaded: yes"), std::string::npos);
}

TEST_F(LaunchRoad, GameEndsNormallyWithTheClientLoaded) {
  SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"500");
  test::LauncherFolder f(test::BuiltFile(QOR_CLIENT_DLL));
  const LaunchResult r = LaunchGame(f.gameExe.wstring(), f.client.wstring());
  test::GameProcess game(r.processId);
  ASSERT_TRUE(r.ok) << r.error;
  EXPECT_EQ(WaitForSingleObject(game.handle(), 10000), static_cast<DWORD>(WAIT_OBJECT_0));
  DWORD code = 1;
  GetExitCodeProcess(game.handle(), &code);
  EXPECT_EQ(code, 0u);
  EXPECT_TRUE(test::WaitForText(f.gameLog, "message loop ended", std::chrono::milliseconds(0)))
      << test::ReadWholeFile(f.gameLog);
}

// The remote thread's exit code keeps only the low 32 bits of the module handle: a library at a 4 GiB-aligned
// base reads as 0 there and must still count as loaded.
TEST_F(LaunchRoad, LibraryAtA4GiBAlignedBaseCountsAsLoaded) {
  test::LauncherFolder f({});
  const std::filesystem::path library = test::BuiltFile(QOR_HIGH_BASE_LIBRARY);
  std::wstring commandLine = L"\"" + f.gameExe.wstring() + L"\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION pi{};
  ASSERT_TRUE(CreateProcessW(f.gameExe.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                             nullptr, &startup, &pi));
  test::GameProcess game(pi.dwProcessId);
  CloseHandle(pi.hThread);

  EXPECT_EQ(launcher::InjectLibrary(library.wstring(), pi.hProcess), "");
  uintptr_t base = 0;
  for (const test::LoadedModule& m : test::ModulesOf(pi.dwProcessId)) {
    if (launcher::SameModulePath(m.path, library.wstring())) base = m.base;
  }
  EXPECT_NE(base, 0u) << "listed in the game";
  EXPECT_EQ(base & 0xFFFFFFFFu, 0u) << "placed where the exit code reads 0: " << std::hex << base;
  CloseHandle(pi.hProcess);
}

}  // namespace
}  // namespace qor
