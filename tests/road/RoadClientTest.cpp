#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "client/game/GameDE.h"
#include "shared/Settings.h"
#include "tests/road/RoadProcess.h"

namespace qor {
namespace {

// The client library started in this process, as the game would: its init thread runs the start-up steps and
// sets the ready event of this process.
TEST(ClientStartup, SinglePlayerStartSetsTheReadyEvent) {
  test::LauncherFolder f(test::BuiltFile(QOR_CLIENT_DLL));
  WriteIniString(f.ini.wstring(), "player", "name", "Solo");
  const std::wstring name = L"Local\\qor_ready_" + std::to_wstring(GetCurrentProcessId());
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, name.c_str());
  ASSERT_NE(ready, nullptr);

  // Stays loaded, as in the game: the library is never unloaded before its process ends.
  ASSERT_NE(LoadLibraryW(f.client.c_str()), nullptr);
  EXPECT_EQ(WaitForSingleObject(ready, 10000), static_cast<DWORD>(WAIT_OBJECT_0));
  CloseHandle(ready);

  const std::string log = test::ReadWholeFile(f.clientLog);
  EXPECT_NE(log.find("[client] qor loaded into Mafia II Definitive Edition\n"), std::string::npos) << log;
  const size_t solo = log.find("[client] player 'Solo', single player (no server)\n");
  const size_t hooks = log.find("[client] failed to install hooks, multiplayer is disabled\n");
  EXPECT_NE(solo, std::string::npos) << log;
  EXPECT_NE(hooks, std::string::npos) << log;
  EXPECT_LT(solo, hooks);
  EXPECT_EQ(log.find("ready"), std::string::npos) << "nothing is logged about the event";
}

TEST(GameDE, InstanceLivesWithTheObjectAndHasNoPageLayerBeforeInstall) {
  EXPECT_EQ(client::GameDE::Instance(), nullptr);
  {
    client::GameDE game;
    EXPECT_EQ(client::GameDE::Instance(), &game);
    EXPECT_EQ(game.GetWebLayer(), nullptr);
    EXPECT_EQ(game.GetEdition(), 2);
  }
  EXPECT_EQ(client::GameDE::Instance(), nullptr);
}

TEST(GameDE, PositionAtTheOriginIsNotInTheWorld) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const struct {
    float x, y, z;
    bool set;
  } cases[] = {
      {0, 0, 0, false}, {-0.0f, 0, -0.0f, false}, {nan, 0, 0, true}, {0, 0, 1e-30f, true}, {0, -250.5f, 0, true},
  };
  for (const auto& c : cases) {
    float m[12] = {1, 0, 0, c.x, 0, 1, 0, c.y, 0, 0, 1, c.z};
    EXPECT_EQ(client::IsPositionSet(m), c.set) << c.x << ' ' << c.y << ' ' << c.z;
  }
}

}  // namespace
}  // namespace qor
