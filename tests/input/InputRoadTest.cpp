// End to end: the launcher starts the stand-in game with the client loaded; the client hooks the game's
// DirectInput and window, and while nothing captures input, keys and the mouse sent to the game's window from the
// X display still reach the game.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "launcher/LaunchGame.h"
#include "tests/road/RoadProcess.h"
#include "tests/support/Desktop.h"

namespace qor {
namespace {

void X(const std::string& commands) { qor::test::StartXdotool("Mafia II: Definitive Edition", commands); }

TEST(InputRoad, HookedGameStillGetsItsInputWhileNothingCaptures) {
  SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"40000");
  test::LauncherFolder f(test::BuiltFile(QOR_CLIENT_DLL));
  const launcher::LaunchResult r = launcher::LaunchGame(f.gameExe.wstring(), f.client.wstring());
  test::GameProcess game(r.processId);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(test::WaitForText(f.gameLog, "input: DirectInput keyboard and mouse ready"))
      << test::ReadWholeFile(f.gameLog);
  ASSERT_TRUE(test::WaitForText(f.clientLog, "[input] game window messages attached"))
      << test::ReadWholeFile(f.clientLog);
  EXPECT_NE(test::ReadWholeFile(f.clientLog).find("[input] DirectInput devices hooked"), std::string::npos);

  X("windowfocus --sync mousemove --window %1 --sync 300 200 key a mousemove_relative --sync -- 5 -3");
  for (const char* line : {"input: window key 0x41 down", "input: window character 0x0061",
                           "input: DirectInput key item 0x1E down", "input: DirectInput mouse moved"}) {
    EXPECT_TRUE(test::WaitForText(f.gameLog, line)) << line << "\n" << test::ReadWholeFile(f.gameLog);
  }
}

}  // namespace
}  // namespace qor
