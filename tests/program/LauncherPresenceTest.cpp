#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include "launcher/LauncherApp.h"
#include "shared/Settings.h"
#include "tests/peers/fake_discord/FakeDiscord.h"
#include "tests/support/TempFolder.h"

namespace qor::launcher {
namespace {

using namespace std::chrono_literals;

TEST(LauncherPresence, ActivityAndGameNames) {
  const DiscordActivity a = LauncherActivity(1700000000);
  EXPECT_EQ(a.details, "In the launcher");
  EXPECT_EQ(a.largeImage, "logo");
  EXPECT_EQ(a.largeText, "Tarvex");
  EXPECT_EQ(a.start, 1700000000);
  ASSERT_EQ(a.buttons.size(), 2u);
  EXPECT_EQ(a.buttons[0].label, "Tarvex Discord");
  // The second button is labelled with the domain name of the site it leads to.
  const std::string& site = a.buttons[1].url;
  ASSERT_TRUE(site.starts_with("https://")) << site;
  EXPECT_EQ(site.substr(8, site.find('/', 8) - 8), a.buttons[1].label);
  EXPECT_NE(a.buttons[1].label.find('.'), std::string::npos) << a.buttons[1].label;
  EXPECT_TRUE(IsGameExecutable(L"MAFIA II Definitive Edition.exe"));
  EXPECT_TRUE(IsGameExecutable(L"Mafia2.EXE"));
  EXPECT_FALSE(IsGameExecutable(L"mafia3.exe"));
}

TEST(LauncherPresence, GameWatchScansAtMostEveryTwoSeconds) {
  auto now = std::chrono::steady_clock::time_point{};
  int scans = 0;
  bool running = false;
  GameWatch watch([&] { return ++scans, running; }, [&] { return now; });
  EXPECT_FALSE(watch.GameRuns());
  running = true;
  now += 1999ms;
  EXPECT_FALSE(watch.GameRuns());  // the last answer stands between scans
  now += 2ms;
  EXPECT_TRUE(watch.GameRuns());
  EXPECT_EQ(scans, 2);
}

// The launcher's own code path to the Discord client, through a real named pipe.
TEST(LauncherPresence, ShownWhileNoGameRunsAndClearedWhileOneDoes) {
  const std::string prefix = R"(\\.\pipe\qor-launcher-test-)" + std::to_string(GetCurrentProcessId()) + "-ipc-";
  test::FakeDiscord discord(prefix, 0);
  test::TempFolder folder;
  auto now = std::chrono::steady_clock::time_point{};
  bool gameRuns = false;
  LauncherAppOptions options;
  options.discordPipePrefix = prefix;
  options.gameScan = [&] { return gameRuns; };
  options.clock = [&] { return now; };
  // The master list asks a closed loopback port, not the internet.
  WriteIniString((folder.path() / "qor.ini").wstring(), "launcher", "master_url", "http://127.0.0.1:9/servers");
  LauncherApp app(folder.path().wstring(), LauncherFonts{}, false, UpdaterOptions{}, options);

  app.Tick();
  ASSERT_TRUE(discord.WaitForFrames(2, 5s));
  gameRuns = true;
  now += 3s;
  app.Tick();
  ASSERT_TRUE(discord.WaitForFrames(3, 5s));
  const auto frames = discord.Frames();
  const auto set = nlohmann::json::parse(frames[1].payload);
  EXPECT_EQ(set["cmd"], "SET_ACTIVITY");
  EXPECT_EQ(set["args"]["activity"]["details"], "In the launcher");
  EXPECT_EQ(set["args"]["activity"]["assets"]["large_image"], "logo");
  const auto cleared = nlohmann::json::parse(frames[2].payload);
  EXPECT_FALSE(cleared["args"].contains("activity"));
}

}  // namespace
}  // namespace qor::launcher
