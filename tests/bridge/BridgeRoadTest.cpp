#include <windows.h>

#include <gtest/gtest.h>

#include "launcher/LaunchGame.h"
#include "shared/Settings.h"
#include "tests/road/RoadProcess.h"

namespace qor {
namespace {

// The launcher starts the stand-in game; the client hooks its functions, the logic thread's tick turns the new
// game into a free ride, Joe goes, the world becomes ready and its rules reach the game's Lua.
TEST(BridgeRoad, NewGameBecomesAReadyFreeRideWithTheWorldRulesApplied) {
  SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"60000");
  test::LauncherFolder f(test::BuiltFile(QOR_CLIENT_DLL));
  WriteIniString(f.ini.wstring(), "player", "name", "Tester");
  const std::filesystem::path calls = f.gameExe.parent_path() / "standin_calls.log";

  const launcher::LaunchResult r = launcher::LaunchGame(f.gameExe.wstring(), f.client.wstring());
  test::GameProcess game(r.processId);
  ASSERT_TRUE(r.ok) << r.error;

  ASSERT_TRUE(test::WaitForText(f.clientLog, "[client] world rules applied: traffic on, police off",
                                std::chrono::milliseconds(20000)))
      << test::ReadWholeFile(f.clientLog) << test::ReadWholeFile(calls);
  const std::string clientLog = test::ReadWholeFile(f.clientLog);
  for (const char* line :
       {"[client] new game starts: free ride, started automatically", "[engine] logic thread tick running on thread",
        "[client] registered with the engine's module manager on thread",
        "[client] game calls StartGame(type 0, 1, 0, '', 0)", "[client] starting free ride instead (missionPart 1)",
        "[engine] game created the player entity", "[client] free ride loaded, lifting the loading screen",
        "[client] removing free ride's Joe (0x", "[client] applying world rules to player guid 7001"})
    EXPECT_NE(clientLog.find(line), std::string::npos) << line << "\n" << clientLog;
  EXPECT_EQ(clientLog.find("could not hook"), std::string::npos) << clientLog;
  EXPECT_EQ(clientLog.find("unknown game build"), std::string::npos) << clientLog;

  ASSERT_TRUE(test::WaitForText(calls, "lua game.traffic:SwitchGenerators(true)")) << test::ReadWholeFile(calls);
  const std::string callLog = test::ReadWholeFile(calls);
  for (const char* line :
       {"image ready", "script machine made a Lua state", "StartGame 0 0 1  0", "datastore missionPart = 1.00",
        "FadeScreen 1.0 in", "DeactivateEntity Joe", "lua ai.police:IgnorePerson(7001, true)"})
    EXPECT_NE(callLog.find(line), std::string::npos) << line << "\n" << callLog;
  EXPECT_NE(callLog.find("ReleaseHandle 1"), std::string::npos) << "the fade's handle goes back whole";
}

}  // namespace
}  // namespace qor
