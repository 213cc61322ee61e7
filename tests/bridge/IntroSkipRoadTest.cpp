#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/LaunchGame.h"
#include "tests/road/RoadProcess.h"

namespace qor {
namespace {

size_t Find(const std::string& text, const std::string& what, size_t from = 0) { return text.find(what, from); }

// The stand-in game starts with its logo videos and a "press any key" screen; the client refuses the logos,
// presses a key for the screen, sees the menu's background video and starts the free ride from the menu.
TEST(IntroSkipRoad, LogosAreRefusedTheKeyScreenIsPassedAndTheFreeRideStartsFromTheMenu) {
  SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"60000");
  SetEnvironmentVariableW(L"QOR_STANDIN_INTRO", L"1");
  test::LauncherFolder f(test::BuiltFile(QOR_CLIENT_DLL));
  const std::filesystem::path pc = f.gameExe.parent_path();
  std::filesystem::copy_file(test::BuiltFile(QOR_STANDIN_BINK), pc / "bink2w64.dll");
  const std::filesystem::path calls = pc / "standin_calls.log";
  const std::filesystem::path bink = pc / "standin_bink.log";

  const launcher::LaunchResult r = launcher::LaunchGame(f.gameExe.wstring(), f.client.wstring());
  test::GameProcess game(r.processId);
  SetEnvironmentVariableW(L"QOR_STANDIN_INTRO", nullptr);
  ASSERT_TRUE(r.ok) << r.error;

  ASSERT_TRUE(test::WaitForText(f.clientLog, "[client] world rules applied", std::chrono::milliseconds(30000)))
      << test::ReadWholeFile(f.clientLog) << test::ReadWholeFile(calls);
  // The render thread notes the menu at its next frame, the logic thread starts the game 500 ms after it saw the
  // menu's video open: on a loaded machine either comes first, so each thread's lines are in order on their own.
  ASSERT_TRUE(test::WaitForText(f.clientLog, "[video] main menu reached", std::chrono::milliseconds(30000)))
      << test::ReadWholeFile(f.clientLog);
  const std::string clientLog = test::ReadWholeFile(f.clientLog);
  for (const auto& lines : std::vector<std::vector<const char*>>{
           {"[video] intro videos will be skipped", "[video] skipping videos\\logos.bik",
            "[video] skipping videos/d3t.bik", "[video] skipping videos\\Menu2KLogo.bik",
            "[video] pressed a key for the \"press any key\" screen", "[video] playing videos\\MenuBackground_01.bik",
            "[video] main menu reached"},
           {"[video] playing videos\\MenuBackground_01.bik",
            "[client] main menu is up, starting a new game like the menu does",
            "[client] starting free ride instead"}}) {
    size_t at = 0;
    for (const char* line : lines) {
      at = Find(clientLog, line, at);
      ASSERT_NE(at, std::string::npos) << line << "\n" << clientLog;
    }
  }
  EXPECT_EQ(clientLog.find("gave up skipping"), std::string::npos) << clientLog;

  const std::string callLog = test::ReadWholeFile(calls);
  size_t at = 0;
  for (const char* line : {"intro video did not open: videos\\logos.bik", "intro video did not open: videos/d3t.bik",
                           "intro video did not open: videos\\Menu2KLogo.bik", "press any key screen",
                           "a key was pressed on the press any key screen", "main menu up, its background video plays",
                           "new game event 0 1", "StartGame 0 0 1"}) {
    at = Find(callLog, line, at);
    ASSERT_NE(at, std::string::npos) << line << "\n" << callLog;
  }
  EXPECT_EQ(callLog.find("the player picks a new game"), std::string::npos) << "nobody but the client picked it";
  // The logos never reached the video library; the menu's video did, through the other open function.
  const std::string binkLog = test::ReadWholeFile(bink);
  EXPECT_EQ(binkLog.find("logo"), std::string::npos) << binkLog;
  EXPECT_EQ(binkLog.find("d3t"), std::string::npos) << binkLog;
  EXPECT_NE(binkLog.find("BinkOpenWithOptions videos\\MenuBackground_01.bik flags 100"), std::string::npos) << binkLog;
}

}  // namespace
}  // namespace qor
