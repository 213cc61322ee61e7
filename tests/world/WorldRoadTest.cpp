// The server places an object and a map icon over the real protocol: both appear in the stand-in game, the icon
// through the game's Lua, follow the server's changes and go again.

#include <thread>

#include "client/game/BridgeState.h"
#include "client/net/NetClient.h"
#include "client/scripts/ClientScripts.h"
#include "tests/bridge/StandinFixture.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/peers/game_server/GameServerWorld.h"
#include "tests/support/TempFolder.h"

namespace qor::test {
namespace {

constexpr int64_t kMs = 1'000'000;

class WorldRoadTest : public StandinTest {
 protected:
  // Services the client and ticks the game (50 ms of the clock each) until done holds; at most about 5 s.
  bool RunUntil(client::NetClient& net, const std::function<bool()>& done) {
    for (int i = 0; i < 500; ++i) {
      net.Service();
      Ticks(1, 50 * kMs);
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
  }
};

TEST_F(WorldRoadTest, TheServerPlacesAnObjectAndAMapIconAndRemovesThem) {
  namespace w = wire;
  standin::StandinOptions options;
  options.props = {{0x51f0aa0000000042ull, {-1480, 310, 1}}};
  Start(options);
  standin->StartNewGame();
  ASSERT_TRUE(TickUntilReady());

  GameServerPeer server;
  ASSERT_NE(server.port(), 0);
  server.AnswerHelloWithWelcome({});
  server.SetAfterWelcome({w::BuildResourceCount(0, 0),
                          w::BuildObjectSpawn(7, "crash:51f0aa0000000042", -1490, 305, 1.5f, {0, 0, 0, 1}),
                          w::BuildBlipSet(9, -1490, 305, 1.5f, 12, 1, 0, 0)});
  client::NetClientOptions netOptions;
  netOptions.steadyClock = [] { return client::SteadyNow(); };
  client::NetClient net(game.get(), "me", nullptr, netOptions);
  ASSERT_TRUE(net.Connect("127.0.0.1", server.port()));

  ASSERT_TRUE(RunUntil(net, [&] { return !standin->MadeProps().empty() && !standin->MapIcons().empty(); }));
  std::vector<standin::StandinPropView> props = standin->MadeProps();
  ASSERT_EQ(props.size(), 1u);
  EXPECT_EQ(props[0].name, "qor_prop_1");
  EXPECT_EQ(props[0].key, 0x51f0aa0000000042ull);
  EXPECT_EQ(props[0].position[1], 305);
  EXPECT_EQ(standin->MapIcons(), (std::vector<std::string>{"position 1 at (-1490.00, 305.00) icon 12 style 1"}));
  EXPECT_TRUE(standin->LogHas("lua game.navigation:RegisterIconPos(-1490.0, 305.0, 12, 1, \"0\", false)"));

  server.Send(w::BuildObjectMove(7, -1470, 300, 1, {0, 0, 0, 1}));
  server.Send(w::BuildBlipSet(9, -1470, 300, 1, 12, 1, 0, 0));
  ASSERT_TRUE(RunUntil(net, [&] {
    props = standin->MadeProps();
    return !props.empty() && props[0].position[0] == -1470 && standin->MapIcons().size() == 1 &&
           standin->MapIcons()[0] == "position 2 at (-1470.00, 300.00) icon 12 style 1";
  }));

  server.Send(w::BuildObjectDespawn(7));
  server.Send(w::BuildBlipRemove(9));
  ASSERT_TRUE(RunUntil(net, [&] { return standin->MadeProps().empty() && standin->MapIcons().empty(); }));
  EXPECT_TRUE(standin->LogHas("DestroyEntity qor_prop_1"));
  EXPECT_TRUE(standin->LogHas("lua game.navigation:UnregisterIconPos(2)"));
  EXPECT_FALSE(LoggedContaining("[client] map icon"));
}

// A client script's icons meet the server's in the same game map: a script icon and a server icon with the same
// id are two icons, an icon on a streamed player follows its character, and a script's icon at no number stays
// out of the game.
TEST_F(WorldRoadTest, AScriptsIconsAndTheServersShareTheGamesMap) {
  namespace w = wire;
  Start();
  standin->StartNewGame();
  ASSERT_TRUE(TickUntilReady());

  GameServerPeer server;
  ASSERT_NE(server.port(), 0);
  server.AnswerHelloWithWelcome({});
  server.ServeResource("icons", {{"client/icons.lua",
                                  "blips.create(-1400, 250, 0, {icon = 5})\n"
                                  "blips.attach(2, {icon = 6})\n"
                                  "blips.create(0/0, 1, 0)\n",
                                  true}});
  server.SetAfterWelcome({w::BuildPlayerJoined(2, "Bob"), w::BuildPlayerStates({{2, w::Quantised(-14950, 3000, 20)}}),
                          w::BuildBlipSet(1, -1400, 250, 0, 5, 1, 0, 0)});
  client::NetClientOptions netOptions;
  netOptions.steadyClock = [] { return client::SteadyNow(); };
  // The network client goes first at the end: it still calls the script host then.
  struct Client {
    Client(client::IGame* game, const client::NetClientOptions& options)
        : scripts(game, &net), net(game, "me", nullptr, options) {}
    client::ClientScripts scripts;
    client::NetClient net;
  } client(game.get(), netOptions);
  client.net.SetListener(&client.scripts);
  TempFolder folder;
  client.net.SetCacheFolder((folder.path() / "cache").wstring());
  ASSERT_TRUE(client.net.Connect("127.0.0.1", server.port()));

  const std::vector<std::string> expected{"entity qor_ped_1 icon 6 style 1",
                                          "position 1 at (-1400.00, 250.00) icon 5 style 1",
                                          "position 2 at (-1400.00, 250.00) icon 5 style 1"};
  ASSERT_TRUE(RunUntil(client.net, [&] { return standin->MapIcons() == expected; }));
  EXPECT_TRUE(Logged("[client] map icon 65539: its position is not a finite number"));
  EXPECT_FALSE(standin->LogHas("lua game.navigation:RegisterIconPos(nan, 1.0, 0, 1, \"0\", false)"));
  EXPECT_EQ(CountLogged("[client] map icon 65539: its position is not a finite number"), 1u);
}

}  // namespace
}  // namespace qor::test
