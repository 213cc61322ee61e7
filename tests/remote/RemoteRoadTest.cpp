// Remote players and the local state through GameDE on the stand-in game: a streamed player becomes a game
// character "qor_ped_{n}" that follows its states, is re-made on a second spawn and goes on despawn.

#include <algorithm>
#include <cmath>

#include "client/game/engine/EngineAccess.h"
#include "client/game/remote/RemotePlayers.h"
#include "tests/bridge/StandinServerFixture.h"

namespace qor::test {
namespace {

constexpr int64_t kMs = 1'000'000;

class RemoteRoadTest : public StandinServerTest {
 protected:
  static PlayerStateData At(float x, float y, float z, uint8_t moveState = 3) {
    PlayerStateData s;
    s.position = {x, y, z};
    s.moveState = moveState;
    return s;
  }
};

TEST_F(RemoteRoadTest, AStreamedPlayerBecomesACharacterThatFollowsItsStates) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  game->SpawnRemotePlayer(2, "Bob", At(-1495, 300, 2));
  Ticks(3, 50 * kMs);
  uint8_t* ped = standin->FindNamed("qor_ped_1");
  ASSERT_NE(ped, nullptr);
  EXPECT_TRUE(standin->IsActive(ped));
  EXPECT_TRUE(Logged("[client] Bob appeared in the world"));
  EXPECT_TRUE(standin->LogHas("RequestModel /sds/player/vitpra.sds in slot type 9"));
  EXPECT_NEAR(Y(ped), 300, 1e-3);
  ASSERT_TRUE(game->GetRemotePlayerPosition(2).has_value());
  EXPECT_NEAR(game->GetRemotePlayerPosition(2)->x, -1495, 1e-3);
  EXPECT_EQ(game->remotePlayers().IdOf(ped), 2);
  EXPECT_EQ(standin->CommandKind(ped), 0) << "standing on its sample";

  // Running north at 5 m/s: the character runs on its move command and stays about 100 ms behind.
  float y = 300;
  for (int i = 0; i < 20; ++i) {
    y += 0.25f;
    PlayerStateData s = At(-1495, y, 2, 1);
    game->UpdateRemotePlayer(2, s);
    Ticks(1, 50 * kMs);
  }
  EXPECT_EQ(standin->CommandKind(ped), 1);
  EXPECT_GT(Y(ped), 302.5f);
  EXPECT_LT(Y(ped), y + 0.5f);

  // A second spawn of the id: the old character goes first and is never found again; the new one is number 2.
  // The game may make the new one where the old one was: the old one is known by its game id.
  const uint32_t oldGameId = standin::At<uint32_t>(ped, 0x24);
  game->SpawnRemotePlayer(2, "Bob", At(-1490, 310, 2));
  Ticks(1, 50 * kMs);
  EXPECT_EQ(standin->FindByGameId(oldGameId), nullptr);
  Ticks(2, 50 * kMs);
  uint8_t* second = standin->FindNamed("qor_ped_2");
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(game->remotePlayers().IdOf(second), 2);

  // The game damages the local player: from Bob's character the server decides, so the game's call changes
  // nothing and nothing is recorded; from anyone else it is recorded, naming nobody.
  auto* player = static_cast<uint8_t*>(standin->Player());
  float& health = *reinterpret_cast<float*>(player + 0x148);
  health = 720;
  const uint32_t bobGameId = *reinterpret_cast<uint32_t*>(second + 0x24);
  standin->Damage(player, 90, 4, bobGameId);
  EXPECT_EQ(health, 720);
  EXPECT_TRUE(game->TakeLocalDamage().empty());
  standin->Damage(player, 90, 4, bobGameId + 1000);
  standin->Damage(player, 1000, 7, 0);
  const std::vector<LocalDamageData> damage = game->TakeLocalDamage();
  ASSERT_EQ(damage.size(), 2u);
  EXPECT_FLOAT_EQ(damage[0].damage, 12.5f);
  EXPECT_EQ(damage[0].attacker, 0xFFFF);
  EXPECT_EQ(damage[0].kind, 4);
  EXPECT_FALSE(damage[0].died);
  EXPECT_EQ(damage[1].attacker, 0xFFFF);
  EXPECT_EQ(damage[1].kind, 0);
  EXPECT_TRUE(damage[1].died);
  EXPECT_TRUE(Logged("[client] the local player died"));
  EXPECT_TRUE(game->TakeLocalDamage().empty());

  // Despawn: gone for the render thread at once, and from the world with the next tick.
  game->DespawnRemotePlayer(2);
  EXPECT_FALSE(game->GetRemotePlayerPosition(2).has_value());
  Ticks(1, 50 * kMs);
  EXPECT_FALSE(standin->IsActive(second));
  // The default look stays loaded; the model manager was asked once for it.
  EXPECT_EQ(standin->Models().size(), 1u);
}

// The game holds so many characters or model objects (the free ride's four people are characters too): the
// players it can make appear, the others wait with a back-off and one line each, and come in as others leave.
struct RoomLimit {
  const char* name;
  int humans;
  int modelObjects;
  const char* failure;  // the client's line
  const char* refusal;  // the stand-in's line for one refused attempt
};

class RoomTest : public RemoteRoadTest, public ::testing::WithParamInterface<RoomLimit> {};

TEST_P(RoomTest, PlayersTheGameHasNoRoomForWaitAndComeInWhenOthersLeave) {
  const RoomLimit& limit = GetParam();
  standin::StandinOptions options;
  options.humans = limit.humans;
  options.modelObjects = limit.modelObjects;
  ASSERT_NO_FATAL_FAILURE(Ready(options));
  for (uint16_t id = 1; id <= 5; ++id) game->SpawnRemotePlayer(id, "P" + std::to_string(id), At(-1495, 300, 2));
  const auto refusals = [&] {
    size_t n = 0;
    for (const std::string& line : standin->CallLog()) n += line == limit.refusal;
    return n;
  };
  // Ten seconds of game ticks: each waiting player is tried at 0, 1, 3 and 7 s, not on every tick.
  Ticks(200, 50 * kMs);
  for (int n = 1; n <= 3; ++n) ASSERT_NE(standin->FindNamed("qor_ped_" + std::to_string(n)), nullptr) << n;
  EXPECT_EQ(standin->FindNamed("qor_ped_4"), nullptr);
  EXPECT_GE(refusals(), 2 * 3u);
  EXPECT_LE(refusals(), 2 * 5u);
  EXPECT_EQ(CountLogged(limit.failure), 2u);
  EXPECT_FALSE(LoggedContaining("SetFightAbility crashed"));

  // Two leave: the two waiting ones come in at once, not after their back-off (next try at 15 s).
  game->DespawnRemotePlayer(1);
  game->DespawnRemotePlayer(2);
  Ticks(2, 50 * kMs);
  for (const char* name : {"qor_ped_4", "qor_ped_5"}) {
    uint8_t* ped = standin->FindNamed(name);
    ASSERT_NE(ped, nullptr) << name;
    EXPECT_TRUE(standin->IsActive(ped));
  }
  EXPECT_EQ(game->remotePlayers().IdOf(standin->FindNamed("qor_ped_4")), 4);
  EXPECT_EQ(game->remotePlayers().IdOf(standin->FindNamed("qor_ped_5")), 5);
  EXPECT_EQ(CountLogged(limit.failure), 2u);
}

INSTANTIATE_TEST_SUITE_P(Limits, RoomTest,
                         ::testing::Values(RoomLimit{"characters", 4 + 3, 100, "[spawn] CreateEntity failed",
                                                     "CreateEntity 14 refused: 7 characters live"},
                                           RoomLimit{"modelObjects", 100, 3, "[spawn] AllocateModel failed",
                                                     "model object refused: 3 in use"}),
                         [](const ::testing::TestParamInfo<RoomLimit>& info) { return std::string(info.param.name); });

// The game's damage to a remote player's character: only the server decides his death, whoever hits him, so the
// game never marks him dead; damage the game cannot name counts only from this client's player, and only this
// client's hits are told.
TEST_F(RemoteRoadTest, DamageToARemoteCharacterNeverKillsItAndOnlyOurHitsAreTold) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  game->SpawnRemotePlayer(2, "Bob", At(-1495, 300, 2));
  Ticks(3, 50 * kMs);
  uint8_t* bob = standin->FindNamed("qor_ped_1");
  ASSERT_NE(bob, nullptr);
  const uint32_t ours = *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(standin->Player()) + 0x24);
  const uint32_t police = ours + 1000;
  float& health = *reinterpret_cast<float*>(bob + 0x148);
  struct Case {
    const char* what;
    float amount;
    int32_t type;
    uint32_t attacker;
    bool reachesGame;
    float healthAfter;
    float hitPercent;  // 0: no hit told
  };
  const Case cases[] = {
      {"our punch", 105, 4, ours, true, 615, 50},
      {"our lethal shot", 1000, 7, ours, true, 1, 720.0f / 210 * 100},
      {"our typeless damage", 21, 0, ours, true, 699, 10},
      {"a lethal police shot", 1000, 7, police, true, 1, 0},
      {"an explosion of nobody", 1000, 12, 0, true, 1, 0},
      {"typeless damage of someone else", 1000, 0, police, false, 720, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    health = 720;
    const size_t calls = standin->CallLog().size();
    standin->HumanDamage(bob, c.amount, c.type, c.attacker);
    const std::vector<std::string> log = standin->CallLog();
    const bool reached = std::find(log.begin() + static_cast<std::ptrdiff_t>(calls), log.end(),
                                   "C_Human2::DoDamage " + std::to_string(static_cast<int>(c.amount))) != log.end();
    EXPECT_EQ(reached, c.reachesGame);
    EXPECT_FLOAT_EQ(health, c.healthAfter);
    EXPECT_EQ(bob[0x161], 0) << "the game marked him dead";
    const std::vector<RemoteHitData> hits = game->TakeRemoteHits();
    if (c.hitPercent == 0) {
      EXPECT_TRUE(hits.empty());
      continue;
    }
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].player, 2);
    EXPECT_NEAR(hits[0].damage, c.hitPercent, 1e-3);
    EXPECT_EQ(hits[0].kind, client::DamageKindOf(c.type));
  }
  // Damage to a character that is nobody's stays the game's.
  uint8_t* henry = standin->FindHuman("Henry");
  ASSERT_NE(henry, nullptr);
  *reinterpret_cast<float*>(henry + 0x148) = 100;
  standin->HumanDamage(henry, 1000, 0, police);
  EXPECT_FLOAT_EQ(*reinterpret_cast<float*>(henry + 0x148), 0);
  EXPECT_TRUE(game->TakeRemoteHits().empty());
}

// The synchronisation lines: every character steered on foot in one tick, at most one tick in 3 s.
TEST_F(RemoteRoadTest, SyncLinesTellWhereWalkingCharactersAreAtMostOnceIn3s) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  game->SpawnRemotePlayer(2, "Bob", At(-1495, 300, 2, 1));
  game->SpawnRemotePlayer(3, "Cy", At(-1490, 300, 2, 1));
  Ticks(3, 50 * kMs);
  const auto syncLines = [] {
    size_t n = 0;
    for (const std::string& line : LoggedLines()) n += line.rfind("[sync] id ", 0) == 0;
    return n;
  };
  std::vector<int> linesAt;  // the tick in which lines came, once per line
  float y = 300;
  for (int tick = 0; tick < 160; ++tick) {
    y += 0.1f;
    game->UpdateRemotePlayer(2, At(-1495, y, 2, 1));
    game->UpdateRemotePlayer(3, At(-1490, y, 2, 1));
    const size_t before = syncLines();
    Ticks(1, 50 * kMs);
    for (size_t i = before; i < syncLines(); ++i) linesAt.push_back(tick);
  }
  ASSERT_GE(linesAt.size(), 4u) << "8 s of walking";
  for (size_t i = 0; i + 1 < linesAt.size(); i += 2) {
    EXPECT_EQ(linesAt[i], linesAt[i + 1]) << "both characters in the same tick";
    if (i + 2 < linesAt.size()) {
      EXPECT_GE(linesAt[i + 2] - linesAt[i], 60) << "3 s apart at 50 ms a tick";
    }
  }
  EXPECT_TRUE(LoggedContaining("[sync] id 2 before move: wanted (-1495.00, "));
  EXPECT_TRUE(LoggedContaining(" heading 0.00 mode 1, game has (-149"));
}

TEST_F(RemoteRoadTest, LocalStateFromTheStandinPlayer) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  auto* player = static_cast<uint8_t*>(client::LocalPlayerEntity());
  ASSERT_NE(player, nullptr);
  *reinterpret_cast<float*>(player + 0x148) = 360;
  player[0x3D8] = 1;
  const PlayerStateData s = game->GetLocalPlayerState();
  EXPECT_EQ(s.position.x, -1500);
  EXPECT_EQ(s.position.y, 300);
  EXPECT_EQ(s.health, 50);
  EXPECT_EQ(s.moveState, 1);
  EXPECT_EQ(s.vehicle, 0xFFFF);
  EXPECT_EQ(s.weapon, 0);
  EXPECT_TRUE(game->TakeShots().empty());
}

TEST_F(RemoteRoadTest, JoinedToTheServerASecondPlayerWalksInTheWorldAndOurStateGoesOut) {
  namespace w = wire;
  ASSERT_NO_FATAL_FAILURE(Join({w::BuildPlayerJoined(2, "Bob")}));
  KeepEveryState();  // the count below is of every state

  // Bob runs north at 4 m/s; the server sends his state every 50 ms, and the game ticks every 50 ms.
  const auto pathY = [](int step) { return 300.0f + 0.2f * static_cast<float>(step); };
  const int steps = 60;
  for (int step = 0; step < steps; ++step) {
    w::QuantisedState state = w::Quantised(-14950, static_cast<int16_t>(std::lround(pathY(step) * 10)), 20, 0, 1);
    state.health = static_cast<uint8_t>(50 + step % 50);  // marks the state, so the test sees it arrive
    // The state arrives before the tick, as it would at the server's rate.
    Step({{w::BuildPlayerStates({{2, state}}), 1}}, [&] {
      const auto& players = net->remotePlayers();
      return players.count(2) != 0 && players.at(2).health == state.health;
    });
  }
  net->Service();

  uint8_t* bob = standin->FindNamed("qor_ped_1");
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(game->remotePlayers().IdOf(bob), 2);
  // About 100 ms (two steps) behind the newest state, within a metre.
  EXPECT_NEAR(Y(bob), pathY(steps - 3), 1.0f);

  // Ready once, then one state per 50 ms of the clock: 3 s of steps give about 60 (unreliable, so a few may
  // fall to ENet's throttle on a loaded machine).
  ASSERT_TRUE(server->WaitUntil([&] {
    size_t states = 0;
    for (const ClientMessage& m : server->Messages()) states += m.id() == 2;
    return states >= 50;
  }));
  size_t ready = 0, states = 0;
  bool readyFirst = false;
  for (const ClientMessage& m : server->Messages()) {
    if (m.id() == 65 && ready++ == 0) readyFirst = states == 0;
    states += m.id() == 2;
  }
  EXPECT_EQ(ready, 1u);
  EXPECT_TRUE(readyFirst);
  EXPECT_GE(states, 50u);
  EXPECT_LE(states, 62u);
  EXPECT_TRUE(server->ChannelFaults().empty());
}

}  // namespace
}  // namespace qor::test
