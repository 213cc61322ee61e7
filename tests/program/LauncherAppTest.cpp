// The launcher object against real services on loopback: the UDP query responder, the ENet pack server,
// the stand-in game started with the client library.
#include <windows.h>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <atomic>
#include <filesystem>
#include <functional>
#include <system_error>
#include <thread>

#include "launcher/LauncherApp.h"
#include "launcher/LauncherTexts.h"
#include "shared/Enet.h"
#include "shared/Settings.h"
#include "tests/peers/fake_discord/FakeDiscord.h"
#include "tests/peers/pack_server/PackServer.h"
#include "tests/peers/query_responder/QueryResponder.h"
#include "tests/program/LauncherPaths.h"
#include "tests/support/Files.h"
#include "tests/support/StandinFaults.h"
#include "tests/support/TempFolder.h"

namespace qor::launcher {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

template <typename Done>
bool WaitFor(Done done, std::chrono::milliseconds timeout = 10s) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(20ms);
  }
  return true;
}

class LauncherAppTest : public testing::Test {
 protected:
  LauncherAppTest() {
    // No service may leave the machine: the master list and the update service are a closed loopback port.
    WriteIniString(ini_, "launcher", "master_url", "http://127.0.0.1:9/servers");
    WriteIniString(ini_, "launcher", "update_url", "http://127.0.0.1:9/qor-client.json");
  }
  std::unique_ptr<LauncherApp> Open(
      UpdaterOptions updater = {}, std::function<double()> frameClock = [] { return 0.0; },
      const std::function<void(LauncherAppOptions&)>& adjust = {}) {
    LauncherAppOptions options;
    options.discordPipePrefix = R"(\\.\pipe\qor-app-test-none-)";
    options.gameScan = [] { return false; };
    options.frameClock = std::move(frameClock);
    options.steamRegistryKey = L"Software\\qor-tests\\no-steam";
    options.packSync.listTimeout = 3s;
    options.packSync.connectTimeout = 2s;
    if (adjust) adjust(options);
    return std::make_unique<LauncherApp>(folder_.path().wstring(), LauncherFonts{}, false, std::move(updater), options);
  }
  // An update service that never answers, counting the sessions opened to it.
  static UpdaterOptions UnansweredUpdates(std::atomic<int>& sessions) {
    UpdaterOptions updater;
    updater.openSession = [&sessions] {
      ++sessions;
      return HttpFetch([](const std::string&, const BodySink&) { return std::string("no answer (12029)"); });
    };
    return updater;
  }
  fs::path InstallGame() {
    const fs::path game = folder_.path() / "game" / "Mafia II Definitive Edition.exe";
    fs::create_directories(game.parent_path());
    fs::copy_file(test::BuiltStandinGamePath(), game);
    fs::copy_file(test::BuiltClientPath(), folder_.path() / "qor_client_de.dll");
    WriteIniString(ini_, "launcher", "de_path", PathToUtf8(game.wstring()));
    return game;
  }

  qor::test::TempFolder folder_;
  std::wstring ini_ = (folder_.path() / "qor.ini").wstring();
};

TEST_F(LauncherAppTest, TheFavouritesTabQueriesTheDefaultAndTheSavedFavourites) {
  test::QueryResponder responder;
  test::ResponderPlan plan;
  plan.protocol = 35;
  plan.name = "Empire ## Bay";
  plan.tags = "freeroam, cars";
  responder.SetPlan(plan);
  auto app = Open();
  EXPECT_EQ(app->Settings().favorites, std::vector<std::string>{kDefaultFavorite});
  app->AddFavorite(responder.address());
  EXPECT_EQ(ReadIniString(ini_, "launcher", "favorite1", ""), responder.address());
  app->ShowTab(kTabFavorites);
  ASSERT_TRUE(WaitFor([&] {
    const auto rows = app->Servers();
    return rows.size() == 2 && rows[1].status == kQueryAnswered;
  }));
  const ServerInfo row = app->Servers()[1];
  EXPECT_EQ(row.name, "Empire ## Bay");
  EXPECT_EQ(row.tags, "freeroam, cars");

  // Back on the internet tab the query gets the master list's addresses (none: it does not answer).
  app->ShowTab(kTabInternet);
  EXPECT_TRUE(app->Servers().empty());
  app.reset();
  EXPECT_EQ(Open()->Settings().favorites, (std::vector<std::string>{kDefaultFavorite, responder.address()}));
}

// What the player types or pastes never carries a line break into qor.ini: the address is refused, the nick
// loses its control bytes; the update and master-list addresses stay as they were.
TEST_F(LauncherAppTest, TypedTextWithLineBreaksAddsNoKey) {
  auto app = Open();
  app->AddFavorite("127.0.0.1:1\rupdate_url=http://127.0.0.1:9/evil.json");
  app->AddFavorite("127.0.0.1:2\nmaster_url=http://127.0.0.1:9/evil");
  app->AddFavorite(std::string("127.0.0.1:3\0x", 13));
  app->SetNick("Vito\r\nupdate_url=x");
  app.reset();
  EXPECT_EQ(ReadIniString(ini_, "launcher", "update_url", ""), "http://127.0.0.1:9/qor-client.json");
  EXPECT_EQ(ReadIniString(ini_, "launcher", "master_url", ""), "http://127.0.0.1:9/servers");
  EXPECT_EQ(ReadIniString(ini_, "player", "name", ""), "Vitoupdate_url=x");
  EXPECT_EQ(ReadIniString(ini_, "player", "update_url", ""), "");
  EXPECT_EQ(LoadSettings(ini_).favorites, std::vector<std::string>{kDefaultFavorite});
}

TEST_F(LauncherAppTest, PlayIsRefusedInTheGuardsOrder) {
  WriteIniString(ini_, "player", "name", "");  // reads as the default
  auto app = Open();
  app->SetNick("");
  app->Play("", kDefaultServerPort);
  EXPECT_EQ(app->StatusText(), Tr(LauncherText::kEnterNickname));
  EXPECT_TRUE(app->StatusIsError());
  EXPECT_EQ(app->Screen(), kScreenSettings);

  // A nickname is cut to 24 bytes, never inside a character: 25 bytes lose their last letter whole.
  app->SetNick("\xD0\x92\xD0\xB8\xD1\x82\xD0\xBE \xD0\xA1\xD0\xBA\xD0\xB0\xD0\xBB\xD0\xB5\xD1\x82\xD1\x82\xD0\xB0");
  EXPECT_EQ(app->Settings().nick,
            "\xD0\x92\xD0\xB8\xD1\x82\xD0\xBE \xD0\xA1\xD0\xBA\xD0\xB0\xD0\xBB\xD0\xB5\xD1\x82\xD1\x82");
  EXPECT_EQ(ReadIniString(ini_, "player", "name", ""), app->Settings().nick);

  // Back on the server list, the missing game sends the player to the settings again.
  app->ShowScreen(kScreenServers);
  app->Play("127.0.0.1", 1);
  EXPECT_EQ(app->StatusText(), Tr(LauncherText::kSetGamePath));
  EXPECT_EQ(app->Screen(), kScreenSettings);
  EXPECT_FALSE(app->ServerFilesShown());
}

TEST_F(LauncherAppTest, PlayDownloadsThePacksThenStartsTheGameOnce) {
  EnetGuard enet;
  qor::test::PackServer server;
  server.SetPacks({{"cars", {{"car.sds", std::string(200000, 'c')}}}});
  const fs::path game = InstallGame();
  SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"6000");
  auto app = Open();
  app->Play("127.0.0.1", server.port());
  EXPECT_TRUE(app->ServerFilesShown());
  ASSERT_TRUE(WaitFor([&] { return !app->PollDlcSync(); }, 60s)) << app->PackStatus().error;
  EXPECT_EQ(app->StatusText(), TrFormat(LauncherText::kConnectingTo, "127.0.0.1", server.port())) << app->StatusText();
  const fs::path packs = folder_.path() / "dlc" / ("127.0.0.1_" + std::to_string(server.port()));
  EXPECT_EQ(qor::test::ReadFile(packs / "cars" / "car.sds"), std::string(200000, 'c'));
  EXPECT_EQ(fs::path(Utf8ToPath(ReadIniString(ini_, "dlc", "dir", ""))), packs);
  EXPECT_EQ(ReadIniString(ini_, "server", "port", ""), std::to_string(server.port()));
  ASSERT_NE(app->GameProcessId(), 0u);

  // While that game runs, Play only says so.
  ASSERT_TRUE(app->IsGameRunning());
  app->Play("127.0.0.1", server.port());
  EXPECT_EQ(app->StatusText(), Tr(LauncherText::kAlreadyRunning));
  EXPECT_FALSE(app->ServerFilesShown());

  HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_TERMINATE, FALSE, app->GameProcessId());
  ASSERT_NE(process, nullptr);
  if (WaitForSingleObject(process, 20000) == WAIT_TIMEOUT) TerminateProcess(process, 1);
  CloseHandle(process);
  EXPECT_FALSE(app->IsGameRunning());
  qor::test::ExpectNoStandinFaults(game.parent_path());
}

// A process of the test's own that has already ended.
ProcessHandle EndedProcess() {
  wchar_t command[] = L"cmd.exe /c exit 0";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &process)) {
    ADD_FAILURE() << "could not start cmd.exe";
    return {};
  }
  CloseHandle(process.hThread);
  EXPECT_EQ(WaitForSingleObject(process.hProcess, 30000), WAIT_OBJECT_0);
  return ProcessHandle(process.hProcess);
}

// Windows gives an ended game's id to a later process: here the game ends at once and its id names the test's own
// live process. Neither Play, nor the update check, nor the presence may take that process for the game.
TEST_F(LauncherAppTest, AGamesIdTakenByAnotherProcessAfterItEndedIsNoRunningGame) {
  InstallGame();
  WriteVersionFile(folder_.path(), "1.0");
  const std::string prefix = R"(\\.\pipe\qor-app-test-reused-)" + std::to_string(GetCurrentProcessId()) + "-ipc-";
  qor::test::FakeDiscord discord(prefix, 0);
  std::atomic<int> sessions{0};
  UpdaterOptions updater = UnansweredUpdates(sessions);
  double now = 0;
  int launches = 0;
  auto app = Open(
      updater, [&now] { return now; },
      [&](LauncherAppOptions& options) {
        options.discordPipePrefix = prefix;
        options.launchGame = [&launches](const std::wstring&, const std::wstring&, std::chrono::milliseconds) {
          ++launches;
          LaunchResult result;
          result.ok = true;
          result.process = EndedProcess();
          result.processId = GetCurrentProcessId();
          return result;
        };
      });
  ASSERT_TRUE(WaitFor([&] {
    app->PollUpdater();
    return sessions == 1 && app->StatusText().empty();
  }));

  app->Play("", kDefaultServerPort);
  ASSERT_EQ(launches, 1);
  EXPECT_EQ(app->GameProcessId(), GetCurrentProcessId());
  EXPECT_FALSE(app->IsGameRunning());
  app->Play("", kDefaultServerPort);
  EXPECT_EQ(launches, 2) << app->StatusText();

  now = 600;
  EXPECT_TRUE(WaitFor([&] {
    app->PollUpdater();
    return sessions == 2;
  })) << "the update check runs again";

  app->Tick();
  ASSERT_TRUE(discord.WaitForFrames(2, 5s)) << "the launcher's presence is shown";
  EXPECT_EQ(nlohmann::json::parse(discord.Frames()[1].payload)["cmd"], "SET_ACTIVITY");
}

TEST_F(LauncherAppTest, AFailedPackSyncLeavesTheScreenWithTheError) {
  InstallGame();
  auto app = Open();
  app->Play("127.0.0.1", 9);  // nothing answers ENet there
  ASSERT_TRUE(WaitFor([&] { return !app->PollDlcSync(); }, 30s));
  EXPECT_EQ(app->StatusText(), TrFormat(LauncherText::kPackFailed, "the server doesn't answer"));
  EXPECT_TRUE(app->StatusIsError());
  EXPECT_EQ(app->GameProcessId(), 0u);
}

// The system refuses the download's thread: Play ends in the status bar, and the next Play can try again.
TEST_F(LauncherAppTest, APackDownloadThreadThatCannotStartEndsInTheStatusBar) {
  InstallGame();
  bool refuse = true;
  auto app = Open(
      {}, [] { return 0.0; },
      [&refuse](LauncherAppOptions& options) {
        options.packSync.startThread = [&refuse](std::function<void()> body) {
          if (refuse) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
          return std::thread(std::move(body));
        };
      });
  EXPECT_NO_THROW(app->Play("127.0.0.1", 9));
  const std::string refused = std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again)).what();
  EXPECT_EQ(app->StatusText(), TrFormat(LauncherText::kPackFailed, refused));
  EXPECT_TRUE(app->StatusIsError());
  EXPECT_FALSE(app->ServerFilesShown());
  EXPECT_FALSE(app->PollDlcSync());

  refuse = false;
  app->Play("127.0.0.1", 9);
  EXPECT_TRUE(app->ServerFilesShown());
  ASSERT_TRUE(WaitFor([&] { return !app->PollDlcSync(); }, 30s));
  EXPECT_EQ(app->StatusText(), TrFormat(LauncherText::kPackFailed, "the server doesn't answer"));
}

// A failure while checking says nothing; the updater runs again once 600 s of the frame clock have passed.
TEST_F(LauncherAppTest, TheUpdaterRunsAgainAfterItsIntervalAndACheckFailureStaysQuiet) {
  WriteVersionFile(folder_.path(), "1.0");
  std::atomic<int> sessions{0};
  UpdaterOptions updater = UnansweredUpdates(sessions);
  double now = 0;
  auto app = Open(updater, [&now] { return now; });
  const auto settled = [&] {
    app->PollUpdater();
    return sessions == 1 && app->StatusText().empty();
  };
  ASSERT_TRUE(WaitFor(settled));
  now = 599;
  app->PollUpdater();
  std::this_thread::sleep_for(100ms);
  EXPECT_EQ(sessions, 1);
  now = 600;
  ASSERT_TRUE(WaitFor([&] {
    app->PollUpdater();
    return sessions == 2;
  }));
  EXPECT_EQ(app->StatusText(), "");
}

// A worker thread the system refuses costs one update check, never the launcher window.
TEST_F(LauncherAppTest, AnUpdaterThreadThatCannotStartIsSkippedAndTriedAtTheNextCheck) {
  WriteVersionFile(folder_.path(), "1.0");
  std::atomic<int> sessions{0};
  int starts = 0;
  UpdaterOptions updater = UnansweredUpdates(sessions);
  updater.startThread = [&starts](std::function<void()> body) {
    if (++starts == 2) throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
    return std::thread(std::move(body));
  };
  double now = 600;
  auto app = Open(updater, [&now] { return now; });
  ASSERT_TRUE(WaitFor([&] {
    app->PollUpdater();
    return starts == 2;
  }));
  EXPECT_EQ(sessions, 1);
  now = 1200;
  ASSERT_TRUE(WaitFor([&] {
    app->PollUpdater();
    return sessions == 2;
  }));
  EXPECT_EQ(starts, 3);

  // Refused at construction: the launcher still opens.
  updater.startThread = [](std::function<void()>) -> std::thread {
    throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
  };
  app.reset();
  EXPECT_NO_THROW(app = Open(updater));
}

// The frames need not see the download itself: a run that failed while fetching a file says so.
TEST_F(LauncherAppTest, AFileThatCannotBeFetchedIsShownEvenWhenTheDownloadWasNeverSeen) {
  WriteVersionFile(folder_.path(), "1.0");
  const std::string manifest =
      R"({"version": "1.1", "files": [{"path": "bin/a.dll", "size": 3, "sha256": ")" + std::string(64, '0') + R"("}]})";
  std::atomic<bool> finished{false};
  UpdaterOptions updater;
  updater.openSession = [manifest] {
    return HttpFetch([manifest](const std::string& url, const BodySink& sink) {
      if (!url.ends_with(".json")) return std::string("no answer (12029)");
      sink(reinterpret_cast<const uint8_t*>(manifest.data()), manifest.size());
      return std::string();
    });
  };
  updater.startThread = [&finished](std::function<void()> body) {
    return std::thread([body = std::move(body), &finished] {
      body();
      finished = true;
    });
  };
  auto app = Open(updater);
  ASSERT_TRUE(WaitFor([&] { return finished.load(); }));
  app->PollUpdater();
  EXPECT_EQ(app->StatusText(),
            TrFormat(LauncherText::kUpdateFailed, TrFormat(LauncherText::kCouldNotDownload, "bin/a.dll")));
  EXPECT_TRUE(app->StatusIsError());
}

}  // namespace
}  // namespace qor::launcher
