// Remote players' actions on the stand-in game through GameDE: animations wait for a settled character and are
// watched while they run, weapons follow the states and only a held one fires, fist fights and their moves pause
// the character, and the game's detours still tell the local player's own shots and moves after a replayed one
// faulted. End to end, the test game server's shot and animation play on the character.

#include <cmath>
#include <thread>
#include <utility>
#include <vector>

#include "client/game/remote/RemotePlayers.h"
#include "fmt/format.h"
#include "tests/bridge/StandinServerFixture.h"
#include "tests/peers/game_server/GameServerActions.h"

namespace qor::test {
namespace {

class RemoteActionsTest : public StandinServerTest {
 protected:
  static PlayerStateData At(float x, float y, uint8_t weapon = 0) {
    PlayerStateData s;
    s.position = {x, y, 2};
    s.weapon = weapon;
    return s;
  }
  // Spawns the player and ticks until its character stands in the world.
  uint8_t* Spawn(uint16_t id, const PlayerStateData& state) {
    game->SpawnRemotePlayer(id, "P" + std::to_string(id), state);
    const std::string name = fmt::format("qor_ped_{}", ++made);
    for (int i = 0; i < 5 && standin->FindNamed(name) == nullptr; ++i) Ticks(1, kTick);
    return standin->FindNamed(name);
  }
  static std::string Id(void* character) {
    return fmt::format("{:#x}", *reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(character) + 0x24));
  }
  size_t Calls(const std::string& line) {
    size_t n = 0;
    for (const std::string& l : standin->CallLog()) n += l == line;
    return n;
  }
  size_t CallsStarting(const std::string& start) {
    size_t n = 0;
    for (const std::string& l : standin->CallLog()) n += l.rfind(start, 0) == 0;
    return n;
  }
  int made = 0;
};

TEST_F(RemoteActionsTest, AnimationsWaitForASettledCharacterAndHoldItWhileTheyPlay) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  // Sent with the spawn: the second replaces the first while both wait for the new character.
  game->SpawnRemotePlayer(2, "Bob", At(-1495, 300));
  game->PlayRemoteAnimation(2, "wave", false);
  game->PlayRemoteAnimation(2, "dance", true);
  Ticks(10, kTick);
  uint8_t* bob = standin->FindNamed("qor_ped_1");
  ASSERT_NE(bob, nullptr);
  made = 1;
  const std::string dance = "PlayAnimation dance on " + Id(bob) + " looping";
  EXPECT_EQ(Calls(dance), 0u) << "a character less than a second old plays nothing";
  Ticks(12, kTick);
  EXPECT_EQ(Calls(dance), 1u);
  EXPECT_EQ(CallsStarting("PlayAnimation wave"), 0u);
  EXPECT_EQ(standin->ActionsOf(bob).animation, "dance");

  // Within 5 m of its player the looping character gets no movement commands.
  const int commands = standin->CommandsGiven(bob);
  game->UpdateRemotePlayer(2, At(-1495, 302));
  Ticks(10, kTick);
  EXPECT_EQ(standin->CommandsGiven(bob), commands);

  // An empty animation stops it; the character walks on.
  game->PlayRemoteAnimation(2, "", false);
  Ticks(2, kTick);
  EXPECT_EQ(Calls("StopAnimation " + Id(bob)), 1u);
  EXPECT_TRUE(standin->ActionsOf(bob).animation.empty());
  EXPECT_GT(standin->CommandsGiven(bob), commands);

  // A settled, steered character plays at once; a one-off holds it until the game says it is done (20 ticks).
  game->PlayRemoteAnimation(2, "wave", false);
  Ticks(1, kTick);
  EXPECT_EQ(Calls("PlayAnimation wave on " + Id(bob)), 1u);
  const int during = standin->CommandsGiven(bob);
  game->UpdateRemotePlayer(2, At(-1495, 303));
  Ticks(15, kTick);
  EXPECT_EQ(standin->CommandsGiven(bob), during);
  Ticks(6, kTick);
  EXPECT_GT(standin->CommandsGiven(bob), during);

  // Waiting again (a second player just made): an empty animation cancels it.
  uint8_t* cy = Spawn(3, At(-1490, 300));
  ASSERT_NE(cy, nullptr);
  game->PlayRemoteAnimation(3, "wave", false);
  Ticks(2, kTick);
  game->PlayRemoteAnimation(3, "", false);
  Ticks(30, kTick);
  EXPECT_EQ(CallsStarting("PlayAnimation wave on " + Id(cy)), 0u);
}

TEST_F(RemoteActionsTest, ALoopFollowsItsPlayerAndOneThatDoesNotPlayIsGivenUp) {
  standin::StandinOptions options;
  options.unloadedAnimations = {"ghostdance"};
  ASSERT_NO_FATAL_FAILURE(Ready(options));
  uint8_t* bob = Spawn(2, At(-1495, 300));
  ASSERT_NE(bob, nullptr);
  Ticks(22, kTick);
  game->PlayRemoteAnimation(2, "dance", true);
  Ticks(1, kTick);
  const std::string dance = "PlayAnimation dance on " + Id(bob) + " looping";
  ASSERT_EQ(Calls(dance), 1u);

  // The player is 6 m away: the loop stops, the character goes there and plays it again a second later.
  game->UpdateRemotePlayer(2, At(-1495, 306));
  Ticks(4, kTick);
  EXPECT_EQ(Calls("StopAnimation " + Id(bob)), 1u);
  EXPECT_EQ(Calls(dance), 1u);
  Ticks(20, kTick);
  EXPECT_EQ(Calls(dance), 2u);
  EXPECT_NEAR(Y(bob), 306, 0.05f);

  // An animation the game has not loaded here is given up after 300 ms, once, and the character is made afresh.
  game->PlayRemoteAnimation(2, "ghostdance", true);
  Ticks(8, kTick);
  EXPECT_TRUE(Logged("[client] animation ghostdance doesn't play here (not loaded in this part of the game?)"));
  Ticks(3, kTick);
  EXPECT_EQ(CallsStarting("PlayAnimation ghostdance"), 1u);
  uint8_t* remade = standin->FindNamed("qor_ped_2");
  ASSERT_NE(remade, nullptr);
  EXPECT_EQ(game->remotePlayers().IdOf(remade), 2);
  EXPECT_EQ(CallsStarting("PlayAnimation ghostdance on " + Id(remade)), 0u);
}

TEST_F(RemoteActionsTest, TheWeaponFollowsTheStateAndOnlyAHeldOneFires) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  uint8_t* bob = Spawn(2, At(-1495, 300));
  ASSERT_NE(bob, nullptr);
  const Vec3 from{-1495, 300, 3}, to{-1480, 310, 2};
  const std::string shot = "FireWeapon " + Id(bob) + " weapon 3 from (-1495.0, 300.0, 3.0) to (-1480.0, 310.0, 2.0)";

  game->PlayRemoteShot(2, from, to);
  Ticks(1, kTick);
  EXPECT_EQ(CallsStarting("FireWeapon"), 0u) << "empty hands show no shot";

  // The weapon goes into the inventory through the game's Lua before it is taken in hand.
  game->UpdateRemotePlayer(2, At(-1495, 300, 3));
  Ticks(3, kTick);
  EXPECT_TRUE(standin->LogHas("lua qor_ped_1:InventoryAddWeapon(3, 500)"));
  EXPECT_TRUE(standin->LogHas("lua qor_ped_1:InventorySetUnlimitedAmmo(true)"));
  EXPECT_EQ(Calls("SelectWeapon " + Id(bob) + " 3"), 1u);
  game->PlayRemoteShot(2, from, to);
  Ticks(1, kTick);
  EXPECT_EQ(Calls(shot), 1u);
  EXPECT_TRUE(game->TakeShots().empty()) << "not the local player's shot";

  // Weapons from 7 up reach the game shifted; fists again: the hand empties and shots stop.
  game->UpdateRemotePlayer(2, At(-1495, 300, 12));
  Ticks(3, kTick);
  EXPECT_EQ(Calls("SelectWeapon " + Id(bob) + " 12"), 1u);
  game->UpdateRemotePlayer(2, At(-1495, 300, 0));
  Ticks(3, kTick);
  EXPECT_EQ(Calls("SelectWeapon " + Id(bob) + " 1"), 2u) << "after creation, and now";
  game->PlayRemoteShot(2, from, to);
  Ticks(1, kTick);
  EXPECT_EQ(CallsStarting("FireWeapon"), 1u);
  EXPECT_EQ(Calls("SelectWeapon " + Id(bob) + " 3"), 1u) << "taken in hand once per change";
}

TEST_F(RemoteActionsTest, FightsAndMovesReachTheirTargetsAndPauseTheAttacker) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  uint8_t* bob = Spawn(2, At(-1495, 300));
  uint8_t* cy = Spawn(3, At(-1490, 300));
  ASSERT_NE(bob, nullptr);
  ASSERT_NE(cy, nullptr);
  const std::string us = Id(standin->Player());

  game->StartRemoteMelee(2);
  Ticks(1, kTick);
  EXPECT_EQ(Calls("StartFistFight " + Id(bob) + " against " + us), 1u);
  EXPECT_TRUE(Logged("[fight] player 2 picked a fight with us"));
  game->StartRemoteMelee(2);
  Ticks(1, kTick);
  EXPECT_EQ(CallsStarting("StartFistFight " + Id(bob)), 1u) << "a fighting character starts no second fight";

  // At us, at nobody, at another remote player (who is not fighting yet, so the fight starts first).
  game->PlayRemoteMeleeAction(2, 3, 0.5f, client::kLocalPlayerTarget);
  game->PlayRemoteMeleeAction(2, 4, 0.5f, 0xFFFF);
  game->PlayRemoteMeleeAction(3, 5, 1.0f, 2);
  Ticks(1, kTick);
  EXPECT_EQ(Calls("fist-fight move 3 by " + Id(bob) + " strength 0.50 at " + us), 1u);
  EXPECT_EQ(CallsStarting("fist-fight move 4"), 0u);
  EXPECT_EQ(Calls("StartFistFight " + Id(cy) + " against " + Id(bob)), 1u);
  EXPECT_EQ(Calls("fist-fight move 5 by " + Id(cy) + " strength 1.00 at " + Id(bob)), 1u);
  EXPECT_TRUE(game->TakeMeleeActions().empty()) << "not the local player's moves";

  // Bob's pause runs 5 s from his last move; a move 3 s in extends it (the game's fight ends after 3 s of quiet).
  const int commands = standin->CommandsGiven(bob);
  game->UpdateRemotePlayer(2, At(-1495, 302));
  Ticks(60, kTick);
  EXPECT_EQ(standin->CommandsGiven(bob), commands);
  game->PlayRemoteMeleeAction(2, 3, 0.5f, client::kLocalPlayerTarget);
  Ticks(90, kTick);
  EXPECT_EQ(standin->ActionsOf(bob).fightingWith, 0u) << "the game's fight is over";
  EXPECT_EQ(standin->CommandsGiven(bob), commands) << "still paused 4.5 s after the second move";
  Ticks(12, kTick);
  EXPECT_GT(standin->CommandsGiven(bob), commands);

  // The last server character is a character like any other, not the local player.
  uint8_t* npc = Spawn(0xFFFE, At(-1492, 300));
  ASSERT_NE(npc, nullptr);
  ASSERT_EQ(standin->ActionsOf(cy).fightingWith, 0u);
  game->PlayRemoteMeleeAction(3, 6, 1.0f, 0xFFFE);
  Ticks(1, kTick);
  EXPECT_EQ(Calls("StartFistFight " + Id(cy) + " against " + Id(npc)), 1u);
  EXPECT_EQ(Calls("fist-fight move 6 by " + Id(cy) + " strength 1.00 at " + Id(npc)), 1u);
}

// The game refuses a fight of a character against itself: the move is not played and nothing pauses it.
TEST_F(RemoteActionsTest, AFightTheGameRefusesDoesNothing) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  uint8_t* bob = Spawn(2, At(-1495, 300));
  ASSERT_NE(bob, nullptr);
  Ticks(2, kTick);
  game->PlayRemoteMeleeAction(2, 3, 0.5f, 2);
  Ticks(1, kTick);
  EXPECT_EQ(Calls("StartFistFight " + Id(bob) + " against nobody (" + Id(bob) + ")"), 1u);
  EXPECT_EQ(CallsStarting("fist-fight move"), 0u);
  const int commands = standin->CommandsGiven(bob);
  game->UpdateRemotePlayer(2, At(-1495, 303));
  Ticks(5, kTick);
  EXPECT_GT(standin->CommandsGiven(bob), commands) << "no fight pause";
}

TEST_F(RemoteActionsTest, AFightThatWePickPausesTheCharacterInFrontOfUs) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  uint8_t* bob = Spawn(2, At(-1500, 301.5f));
  ASSERT_NE(bob, nullptr);
  Ticks(2, kTick);
  standin->PlayerPicksFight();
  EXPECT_TRUE(Logged("[fight] picked a fight with player 2"));
  EXPECT_EQ(game->TakeFightStarts(), std::vector<uint16_t>{2});
  const int commands = standin->CommandsGiven(bob);
  game->UpdateRemotePlayer(2, At(-1500, 303));
  Ticks(90, kTick);
  EXPECT_EQ(standin->CommandsGiven(bob), commands) << "paused for 5 s, longer than the game's fight";
  Ticks(12, kTick);
  EXPECT_GT(standin->CommandsGiven(bob), commands);
}

// The pause of a fight we picked belongs to the character we fought: one that the server makes anew for the same
// player in the same tick walks at once.
TEST_F(RemoteActionsTest, AFightWePickedDoesNotPauseTheCharacterThatReplacesItsTarget) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  ASSERT_NE(Spawn(2, At(-1500, 301.5f)), nullptr);
  Ticks(2, kTick);
  standin->PlayerPicksFight();
  ASSERT_TRUE(Logged("[fight] picked a fight with player 2"));
  game->DespawnRemotePlayer(2);
  uint8_t* again = Spawn(2, At(-1500, 301.5f));
  ASSERT_NE(again, nullptr);
  game->UpdateRemotePlayer(2, At(-1500, 304));
  Ticks(30, kTick);
  EXPECT_GT(standin->CommandsGiven(again), 0);
}

TEST_F(RemoteActionsTest, AShotAtNoPointIsNotFiredAndAMoveOfNoStrengthStrikesWithOne) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  uint8_t* bob = Spawn(2, At(-1495, 300, 2));
  ASSERT_NE(bob, nullptr);
  Ticks(2, kTick);
  const std::string us = Id(standin->Player());
  const Vec3 aim{-1490, 305, 2};
  for (const auto& [from, to] : std::vector<std::pair<Vec3, Vec3>>{
           {{-1495, 300, 3}, {NAN, 305, 2}}, {{INFINITY, 300, 3}, aim}, {{-1495, 300, -INFINITY}, aim}})
    game->PlayRemoteShot(2, from, to);
  game->PlayRemoteMeleeAction(2, 1, NAN, client::kLocalPlayerTarget);
  game->PlayRemoteMeleeAction(2, 2, -INFINITY, client::kLocalPlayerTarget);
  Ticks(1, kTick);
  EXPECT_EQ(CallsStarting("FireWeapon"), 0u);
  EXPECT_EQ(Calls("fist-fight move 1 by " + Id(bob) + " strength 1.00 at " + us), 1u);
  EXPECT_EQ(Calls("fist-fight move 2 by " + Id(bob) + " strength 1.00 at " + us), 1u);
  game->PlayRemoteShot(2, {-1495, 300, 3}, aim);
  Ticks(1, kTick);
  EXPECT_EQ(CallsStarting("FireWeapon " + Id(bob)), 1u);
}

TEST_F(RemoteActionsTest, AfterAReplayedShotOrMoveFaultedTheDetoursTellOursAgain) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  uint8_t* bob = Spawn(2, At(-1495, 300, 2));
  ASSERT_NE(bob, nullptr);
  Ticks(2, kTick);
  auto* player = static_cast<uint8_t*>(standin->Player());
  const float from[3] = {-1500, 300, 3}, to[3] = {-1490, 305, 2};
  const auto field = [](uint8_t* object, int offset) -> uint8_t*& {
    return *reinterpret_cast<uint8_t**>(object + offset);
  };
  auto* const broken = reinterpret_cast<uint8_t*>(0x10);

  // The game faults inside the hooked weapon-fire function: Bob's weapon record is gone.
  uint8_t*& weaponRecord = field(field(bob, 0x108), 0x2B0);
  uint8_t* const keptWeapon = weaponRecord;
  weaponRecord = broken;
  game->PlayRemoteShot(2, {-1495, 300, 3}, {-1490, 305, 2});
  Ticks(1, kTick);
  weaponRecord = keptWeapon;
  EXPECT_EQ(CallsStarting("FireWeapon"), 0u);
  standin->HoldWeapon(player, 2);
  standin->Fire(player, from, to);
  const std::vector<ShotData> shots = game->TakeShots();
  ASSERT_EQ(shots.size(), 1u) << "our own shot is ours again";
  EXPECT_EQ(shots[0].to.y, 305);

  // The same for a move that faults on its way into the game: Bob's move record is gone.
  uint8_t*& moveRecord = field(field(bob, 0xF8), 0x158);
  uint8_t* const keptMove = moveRecord;
  moveRecord = broken;
  game->PlayRemoteMeleeAction(2, 1, 0.5f, client::kLocalPlayerTarget);
  Ticks(1, kTick);
  moveRecord = keptMove;
  EXPECT_EQ(CallsStarting("fist-fight move 1"), 0u);
  standin->Strike(player, 2, 0.75f);
  const std::vector<MeleeActionData> moves = game->TakeMeleeActions();
  ASSERT_EQ(moves.size(), 1u);
  EXPECT_EQ(moves[0].action, 2);
  // A move of Bob's own (the game's AI) is blocked again, as before any replay.
  standin->Strike(bob, 6, 1.0f);
  EXPECT_EQ(CallsStarting("fist-fight move 6"), 0u);
  // And replays still pass.
  game->PlayRemoteMeleeAction(2, 7, 1.0f, client::kLocalPlayerTarget);
  Ticks(1, kTick);
  EXPECT_EQ(CallsStarting("fist-fight move 7 by " + Id(bob)), 1u);
}

TEST_F(RemoteActionsTest, TheServersShotAndAnimationPlayOnTheRemoteCharacter) {
  namespace w = wire;
  ASSERT_NO_FATAL_FAILURE(Join({w::BuildPlayerJoined(2, "Bob")}));

  // Bob stands with a pistol (weapon 2) for a while, then shoots and lights a cigarette.
  w::QuantisedState state = w::Quantised(-14950, 3000, 20);
  state.weapon = 2;
  const auto deliver = [&](const std::vector<uint8_t>& message, uint8_t channel, int ticks) {
    server->Send(message, channel);
    for (int i = 0; i < ticks; ++i) {
      for (int wait = 0; wait < 20; ++wait) {
        net->Service();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }
      Ticks(1, kTick);
    }
  };
  for (int i = 0; i < 30; ++i) deliver(w::BuildPlayerStates({{2, state}}), 1, 1);
  uint8_t* bob = standin->FindNamed("qor_ped_1");
  ASSERT_NE(bob, nullptr);
  ASSERT_EQ(game->remotePlayers().IdOf(bob), 2);
  EXPECT_EQ(Calls("SelectWeapon " + Id(bob) + " 2"), 1u);

  const float from[3] = {-1495, 300, 3.5f}, to[3] = {-1500, 310, 2};
  deliver(w::BuildShot(2, from, to), 0, 3);
  EXPECT_EQ(Calls("FireWeapon " + Id(bob) + " weapon 2 from (-1495.0, 300.0, 3.5) to (-1500.0, 310.0, 2.0)"), 1u);
  deliver(w::BuildPlayAnimation(2, "smoke", 1), 0, 3);
  EXPECT_EQ(Calls("PlayAnimation smoke on " + Id(bob) + " looping"), 1u);
  EXPECT_EQ(standin->ActionsOf(bob).animation, "smoke");
  EXPECT_TRUE(server->ChannelFaults().empty());
}

}  // namespace
}  // namespace qor::test
