// The test game server drives the local player on the stand-in game through the network client: what it sets
// comes back in the state the client sends, and a kill and a respawn go through.

#include <chrono>
#include <cmath>
#include <functional>
#include <thread>

#include "tests/bridge/StandinServerFixture.h"
#include "tests/peers/game_server/GameServerLocalPlayer.h"

namespace qor::test {
namespace {

namespace w = wire;

class LocalPlayerRoadTest : public StandinServerTest {
 protected:
  // Services the client and ticks the game (50 ms a tick) until the newest state the server got passes.
  bool StateComes(const std::function<bool(const w::FullState&)>& ok) {
    for (int i = 0; i < 200; ++i) {
      net->Service();
      Ticks(1, kTick);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      std::optional<w::FullState> newest;
      for (const ClientMessage& m : server->Messages()) {
        if (std::optional<w::FullState> s = w::ParsePlayerState(m.bytes)) newest = s;
      }
      if (newest && ok(*newest)) return true;
    }
    return false;
  }
};

TEST_F(LocalPlayerRoadTest, TheServerSetsPlaceHealthWeaponAndLookAndKillsAndRespawnsThePlayer) {
  w::Welcome welcome;
  welcome.id = 4;
  ASSERT_NO_FATAL_FAILURE(Join({}, welcome));
  KeepEveryState();
  ASSERT_TRUE(StateComes([](const w::FullState& s) { return s.x == -1500 && s.health == 100; }));

  server->Send(w::BuildSetPosition(-1400.5f, 250.25f, 5, 0));
  EXPECT_TRUE(StateComes([](const w::FullState& s) { return s.x == -1400.5f && s.y == 250.25f; }));
  server->Send(w::BuildSetHealth(40));
  EXPECT_TRUE(StateComes([](const w::FullState& s) { return std::fabs(s.health - 40) < 0.01f; }));
  server->Send(w::BuildGiveWeapon(12, 48));
  server->Send(w::BuildSelectWeapon(12));
  EXPECT_TRUE(StateComes([](const w::FullState& s) { return s.weapon == 12; }));
  server->Send(w::BuildSetSkin(4, "TOMMY"));
  EXPECT_TRUE(StateComes([&](const w::FullState&) { return standin->PlayerModelPath() == "/sds/player/TOMMY.sds"; }));
  EXPECT_TRUE(Logged("[client] skin TOMMY"));

  server->Send(w::BuildKill());
  EXPECT_TRUE(StateComes([](const w::FullState& s) { return s.health == 0; }));
  std::optional<w::DamageTaken> death;
  for (const ClientMessage& m : server->Messages()) {
    if (std::optional<w::DamageTaken> d = w::ParseDamageTaken(m.bytes)) death = d;
  }
  ASSERT_TRUE(death.has_value());
  EXPECT_TRUE(death->died);
  EXPECT_EQ(death->kind, 21);
  EXPECT_EQ(death->attacker, 0xFFFF);

  server->Send(w::BuildRespawn(-1300, 200, 4, 0, 100));
  EXPECT_TRUE(StateComes([](const w::FullState& s) { return s.health == 100 && s.x == -1300 && s.y == 200; }));
  EXPECT_TRUE(Logged("[client] respawned"));
  EXPECT_EQ(standin->PlayerModelPath(), "/sds/player/TOMMY.sds") << "revived in the server's skin";
  EXPECT_TRUE(server->ChannelFaults().empty());
}

}  // namespace
}  // namespace qor::test
