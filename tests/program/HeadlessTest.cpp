#include "launcher/Headless.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "launcher/LauncherSettings.h"
#include "shared/Enet.h"
#include "shared/Log.h"
#include "shared/Settings.h"
#include "tests/peers/pack_server/PackServer.h"
#include "tests/program/LauncherPaths.h"
#include "tests/support/StandinFaults.h"
#include "tests/support/TempFolder.h"

namespace qor::launcher {
namespace {

namespace fs = std::filesystem;

std::string FileText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

bool Logged(const std::string& part) {
  for (const std::string& line : GetRecentLogLines()) {
    if (line.find(part) != std::string::npos) return true;
  }
  return false;
}

// A launcher folder with the client library, a Steam library under a registry key of the test's own, and
// the stand-in game, which ends by itself after a short run.
class HeadlessTest : public testing::Test {
 protected:
  void SetUp() override {
    launcher_ = folder_.path() / "launcher";
    fs::create_directories(launcher_);
    ini_ = (launcher_ / "qor.ini").wstring();
    keyRoot_ = L"Software\\qor_tests\\headless" + std::to_wstring(GetCurrentProcessId());
    options_.steamRegistryKey = keyRoot_ + L"\\Valve\\Steam";
    options_.packSync.connectTimeout = std::chrono::milliseconds(300);
    SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"1500");
  }
  void TearDown() override {
    for (HANDLE game : games_) {
      if (WaitForSingleObject(game, 10000) == WAIT_TIMEOUT) TerminateProcess(game, 1);
      WaitForSingleObject(game, 5000);
      CloseHandle(game);
    }
    RegDeleteTreeW(HKEY_CURRENT_USER, keyRoot_.c_str());
  }
  void AddClient() { fs::copy_file(test::BuiltClientPath(), launcher_ / "qor_client_de.dll"); }
  fs::path InstallInSteam() {
    const fs::path root = folder_.path() / "Steam";
    const fs::path pc = root / "steamapps" / "common" / "Mafia II Definitive Edition" / "pc";
    fs::create_directories(pc);
    fs::copy_file(test::BuiltStandinGamePath(), pc / "Mafia II Definitive Edition.exe");
    const std::wstring value = root.wstring();
    RegSetKeyValueW(HKEY_CURRENT_USER, options_.steamRegistryKey.c_str(), L"SteamPath", REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
    return pc / "Mafia II Definitive Edition.exe";
  }
  // The game the launcher left running, found through its log line, so the test can end it.
  void KeepStartedGame() {
    for (const std::string& line : GetRecentLogLines()) {
      const size_t at = line.find("[launcher] game started (pid ");
      if (at == std::string::npos) continue;
      const DWORD pid = std::stoul(line.substr(at + 29));
      if (HANDLE game = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, pid)) games_.push_back(game);
    }
  }
  qor::test::TempFolder folder_;
  fs::path launcher_;
  std::wstring ini_;
  std::wstring keyRoot_;
  HeadlessOptions options_;
  std::vector<HANDLE> games_;
};

TEST_F(HeadlessTest, SinglePlayerFindsTheGameInSteamAndStartsIt) {
  for (const bool offline : {true, false}) {  // without --offline an empty [server] host is single player too
    SCOPED_TRACE(offline);
    fs::remove(ini_);
    fs::remove_all(folder_.path() / "Steam");
    WriteIniString(ini_, "server", "host", "");
    WriteIniString(ini_, "server", "port", "1234");
    WriteIniString(ini_, "dlc", "dir", "C:\\old");
    if (!fs::exists(launcher_ / "qor_client_de.dll")) AddClient();
    const fs::path game = InstallInSteam();

    EXPECT_EQ(RunHeadless(launcher_.wstring(), offline, options_), 0);
    KeepStartedGame();
    EXPECT_TRUE(fs::equivalent(Utf8ToPath(LoadSettings(ini_).dePath), game));
    EXPECT_EQ(ReadIniString(ini_, "world", "start", ""), "freeroam");
    EXPECT_EQ(ReadIniString(ini_, "dlc", "dir", "none"), "none");  // written empty
    EXPECT_EQ(ReadIniString(ini_, "server", "port", ""), offline ? "27015" : "1234");
    for (HANDLE handle : games_) WaitForSingleObject(handle, 10000);
    EXPECT_NE(FileText(game.parent_path() / "standin_game.log").find("client loaded: yes"), std::string::npos);
    EXPECT_TRUE(Logged("[launcher] game started (pid "));
    qor::test::ExpectNoStandinFaults(game.parent_path());
  }
}

TEST_F(HeadlessTest, AStartThatFailsGivesOne) {
  // No game anywhere: no path in the settings and no Steam value.
  AddClient();
  EXPECT_EQ(RunHeadless(launcher_.wstring(), true, options_), 1);
  EXPECT_TRUE(Logged("[launcher] game not found: "));

  // A game but no client library next to the launcher.
  fs::remove(launcher_ / "qor_client_de.dll");
  InstallInSteam();
  EXPECT_EQ(RunHeadless(launcher_.wstring(), true, options_), 1);
  EXPECT_TRUE(Logged(" is missing next to the launcher"));
  EXPECT_FALSE(Logged("[launcher] starting "));
}

TEST_F(HeadlessTest, AServerWhosePackSyncFailsStartsNoGame) {
  AddClient();
  const fs::path game = InstallInSteam();
  WriteIniString(ini_, "server", "host", "127.0.0.1");
  WriteIniString(ini_, "server", "port", "1");  // nobody answers there
  WriteIniString(ini_, "dlc", "dir", "C:\\old");
  EXPECT_EQ(RunHeadless(launcher_.wstring(), false, options_), 1);
  EXPECT_TRUE(Logged("[launcher] the server's DLC packs: "));
  EXPECT_FALSE(Logged("[launcher] starting "));
  EXPECT_FALSE(fs::exists(game.parent_path() / "standin_game.log"));
  EXPECT_EQ(ReadIniString(ini_, "dlc", "dir", ""), "C:\\old");
  EXPECT_TRUE(fs::equivalent(Utf8ToPath(LoadSettings(ini_).dePath), game));  // the found path is kept all the same
}

// A server that holds the sync (here: it never sends its list, and the list wait is long) meets the headless
// start's own limit: exit code 1 with its log line, and no game.
TEST_F(HeadlessTest, APackSyncPastTheLimitEndsWithOne) {
  AddClient();
  const fs::path game = InstallInSteam();
  EnetGuard enet;
  qor::test::PackServer server;
  server.SetAnswerList(false);
  WriteIniString(ini_, "server", "host", "127.0.0.1");
  WriteIniString(ini_, "server", "port", std::to_string(server.port()));
  options_.packSync.connectTimeout = std::chrono::milliseconds(3000);
  options_.packSync.listTimeout = std::chrono::minutes(10);
  options_.packSyncLimit = std::chrono::milliseconds(1500);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(RunHeadless(launcher_.wstring(), false, options_), 1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
  EXPECT_EQ(server.ListRequests(), 1);
  EXPECT_TRUE(Logged("[launcher] the server's DLC packs: not done after 1.5 s"));
  EXPECT_FALSE(fs::exists(game.parent_path() / "standin_game.log"));
}

TEST_F(HeadlessTest, AServerStartBringsItsPacksFirstAndNamesTheirFolder) {
  AddClient();
  const fs::path game = InstallInSteam();
  options_.packSync.connectTimeout = std::chrono::milliseconds(3000);
  for (const bool withPacks : {true, false}) {
    SCOPED_TRACE(withPacks);
    EnetGuard enet;  // the peer's own use of ENet
    qor::test::PackServer server;
    // Without packs the server sends an empty list: only a list that comes says there are none.
    server.SetPacks(withPacks ? std::vector<qor::test::PackServerPack>{{"cars", {{"a.bin", "ten bytes!"}}}}
                              : std::vector<qor::test::PackServerPack>{});
    WriteIniString(ini_, "server", "host", "127.0.0.1");
    WriteIniString(ini_, "server", "port", std::to_string(server.port()));
    WriteIniString(ini_, "dlc", "dir", "C:\\old");

    EXPECT_EQ(RunHeadless(launcher_.wstring(), false, options_), 0);
    KeepStartedGame();
    for (HANDLE handle : games_) WaitForSingleObject(handle, 10000);
    const std::string dir = ReadIniString(ini_, "dlc", "dir", "none");
    if (withPacks) {
      EXPECT_EQ(FileText(Utf8ToPath(dir) + L"\\cars\\a.bin"), "ten bytes!");
      // The game found the pack among its own packages, through its "dlcs" folder.
      EXPECT_NE(FileText(game.parent_path() / "standin_game.log")
                    .find("package cnt_qor_cars: \xEF\xBB\xBF<Package Name=\"cnt_qor_cars\""),
                std::string::npos);
      EXPECT_EQ(fs::path(Utf8ToPath(dir)).parent_path(), launcher_ / "dlc");
    } else {
      EXPECT_EQ(dir, "none");  // written empty: the server has no packs
    }
    EXPECT_EQ(ReadIniString(ini_, "server", "host", ""), "127.0.0.1");
  }
  EXPECT_NE(FileText(game.parent_path() / "standin_game.log").find("client loaded: yes"), std::string::npos);
  qor::test::ExpectNoStandinFaults(game.parent_path());
}

}  // namespace
}  // namespace qor::launcher
