#include <fstream>
#include <vector>

#include "client/game/BridgeState.h"
#include "client/game/engine/EngineAccess.h"
#include "tests/bridge/StandinFixture.h"
#include "tests/support/TempFolder.h"

namespace qor::test {
namespace {

using client::Bridge;

class GameTickTest : public StandinTest {};

TEST_F(GameTickTest, NewGameBecomesAFreeRideAndJoeMakesTheWorldReady) {
  Start();
  standin->StartNewGame();
  EXPECT_TRUE(Logged("[client] game calls StartGame(type 0, 1, 0, '', 0)"));
  EXPECT_TRUE(Logged("[client] starting free ride instead (missionPart 1)"));
  EXPECT_TRUE(standin->LogHas("StartGame 0 0 1  0")) << "the game gets b = 0 and c = 1";
  EXPECT_EQ(standin->DatastoreNumber("missionPart"), 1.0f);
  EXPECT_TRUE(LoggedContaining("[engine] game created the player entity"));

  std::vector<int> order;
  game->Post([&] { order.push_back(1); });
  game->Post([&] {
    order.push_back(2);
    game->Post([&] { order.push_back(4); });
  });
  game->Post([&] { order.push_back(3); });

  Ticks(1);
  EXPECT_TRUE(LoggedContaining("[engine] logic thread tick running on thread"));
  EXPECT_FALSE(Logged("[client] free ride loaded, lifting the loading screen")) << "the player is still at the origin";
  Ticks(1);
  EXPECT_TRUE(Logged("[client] free ride loaded, lifting the loading screen"));
  EXPECT_TRUE(standin->LogHas("FadeScreen 1.0 in"));
  EXPECT_TRUE(LoggedContaining("[client] removing free ride's Henry (0x"));
  EXPECT_FALSE(standin->IsActive(standin->FindHuman("Hunter")));
  EXPECT_FALSE(Bridge().worldReady) << "Joe is not active yet";
  EXPECT_TRUE(order.empty());

  ASSERT_TRUE(TickUntilReady());
  EXPECT_TRUE(LoggedContaining("[client] removing free ride's Joe (0x"));
  EXPECT_TRUE(standin->LogHas("DeactivateEntity Joe"));
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3})) << "posted jobs run in order in the first ready tick";
  EXPECT_TRUE(Logged("[client] applying world rules to player guid 7001"));
  EXPECT_TRUE(Logged("[client] world rules applied: traffic on, police off"));
  EXPECT_TRUE(standin->LogHas("lua game.traffic:SwitchGenerators(true)"));
  EXPECT_TRUE(standin->LogHas("lua ai.police:IgnorePerson(7001, true)"));
  EXPECT_TRUE(standin->LogHas("lua player:InventoryRemoveMoney(12345)"));

  Ticks(1);
  EXPECT_EQ(order, (std::vector<int>{1, 2, 3, 4})) << "a job posted by a job runs next tick";

  // Characters that the free ride's script activates later in the window still go.
  uint8_t* hunter = standin->FindHuman("Hunter");
  *reinterpret_cast<uint32_t*>(hunter + 0x28) |= 1;
  Ticks(1);
  EXPECT_FALSE(standin->IsActive(hunter));

  // The streets are populated 2 s after the rules switched traffic on.
  EXPECT_FALSE(standin->LogHas("lua game.traffic:Populate()"));
  Ticks(1, 2'000'000'000);
  EXPECT_TRUE(standin->LogHas("lua game.traffic:Populate()"));

  // Once ready, a reload after death is refused; a new game still goes through.
  reinterpret_cast<int (*)(void*, int, int, int, const char*, int)>(standin->Base() + 0x1561F0)(nullptr, 2, 0, 0,
                                                                                                nullptr, 0);
  EXPECT_TRUE(Logged("[client] reload after death, skipped"));
  EXPECT_FALSE(standin->LogHas("StartGame 2 0 0  0"));
}

TEST_F(GameTickTest, WithoutJoeTheWorldIsReadySixtySecondsAfterLoading) {
  standin::StandinOptions options;
  options.joeActivatesAfter = -1;
  Start(options);
  standin->StartNewGame();
  Ticks(2);
  ASSERT_TRUE(Logged("[client] free ride loaded, lifting the loading screen"));
  Ticks(1, 59'000'000'000);
  EXPECT_FALSE(Bridge().worldReady);
  Ticks(1, 1'000'000'000);
  EXPECT_TRUE(Bridge().worldReady);
  EXPECT_TRUE(Logged("[client] free ride's script never activated Joe; applying world rules anyway"));
  EXPECT_TRUE(Logged("[client] world rules applied: traffic on, police off"));
}

TEST_F(GameTickTest, StoryModeNeverGetsReadyAndItsQueueNeverDrains) {
  TempFolder folder;
  const auto ini = folder.path() / "qor.ini";
  std::ofstream(ini) << "[world]\nstart=menu\n";
  Start();
  game->LoadConfig(ini.wstring());
  EXPECT_TRUE(Logged("[client] new game starts: the story"));
  bool ran = false;
  game->Post([&] { ran = true; });
  standin->StartNewGame();
  EXPECT_TRUE(standin->LogHas("StartGame 0 1 0  0")) << "passed through unchanged";
  Ticks(5);
  Ticks(1, 120'000'000'000);
  EXPECT_FALSE(Bridge().worldReady);
  EXPECT_FALSE(ran);
  EXPECT_FALSE(Logged("[client] free ride loaded, lifting the loading screen"));
}

TEST_F(GameTickTest, AFaultingEngineCallGivesItsFailureValueAndTheThreadGoesOn) {
  Start();
  standin->StartNewGame();
  ASSERT_TRUE(TickUntilReady());
  standin->PutFaultAt(0x11E940);  // the screen getter crashes
  bool faded = true, next = false;
  game->Post([&] { faded = client::FadeScreen(1.0f, true); });
  game->Post([&] { throw std::runtime_error("job broke"); });
  game->Post([&] { next = true; });
  Ticks(1);
  EXPECT_FALSE(faded);
  EXPECT_TRUE(Logged("[client] a game job failed: job broke"));
  EXPECT_TRUE(next);
}

TEST_F(GameTickTest, FadeInFailureIsLoggedAndTheFreeRideGoesOn) {
  Start();
  standin->PutFaultAt(0x110250);
  standin->StartNewGame();
  ASSERT_TRUE(TickUntilReady());
  EXPECT_TRUE(Logged("[client] FadeIn crashed"));
}

}  // namespace
}  // namespace qor::test
