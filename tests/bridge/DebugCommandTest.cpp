// The debug commands through GameDE on the stand-in game: which lines are commands, which answer at once, and
// the work that waits for the logic thread's ready world.

#include <fmt/format.h>

#include <fstream>
#include <string>
#include <vector>

#include "tests/bridge/StandinFixture.h"
#include "tests/support/TempFolder.h"

namespace qor::test {
namespace {

constexpr int64_t kMs = 1'000'000;

class DebugCommandTest : public StandinTest {
 protected:
  void Ready(standin::StandinOptions options = {}) {
    Start(options);
    standin->StartNewGame();
    ASSERT_TRUE(TickUntilReady());
  }
  // Runs the line; its answers land in `replies`.
  bool Run(const std::string& line) {
    return game->DebugCommand(line, [this](std::string reply) { replies.push_back(std::move(reply)); });
  }
  // The answers of one line after a tick.
  std::vector<std::string> Answer(const std::string& line) {
    replies.clear();
    EXPECT_TRUE(Run(line)) << line;
    Ticks(1, 50 * kMs);
    return replies;
  }
  static PlayerStateData At(float x, float y, float z) {
    PlayerStateData s;
    s.position = {x, y, z};
    s.moveState = 3;
    return s;
  }
  std::vector<std::string> replies;
};

using Replies = std::vector<std::string>;

TEST_F(DebugCommandTest, GameLuaWaitsForTheReadyWorldAndAnswersThere) {
  Start();
  standin->StartNewGame();
  ASSERT_TRUE(Run("/glua return tostring(p:GetGuid())"));
  EXPECT_TRUE(replies.empty()) << "posted, not run on the calling thread";
  ASSERT_TRUE(TickUntilReady());
  EXPECT_EQ(replies, Replies{"= 7001"});

  EXPECT_EQ(Answer("/glua"), Replies{"ok"}) << "the prefix alone";
  EXPECT_EQ(Answer("/glua error('boom', 0)"), Replies{"error: boom"});
  EXPECT_EQ(Answer("/glua q = 5"), Replies{"ok"});
  // The code starts at the seventh byte of the line as typed: two blanks before the word cut into it.
  const Replies cut = Answer("  /glua return q + 1");
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0].rfind("error: ", 0), 0u) << cut[0];
  EXPECT_EQ(Answer(" /glua return q + 1"), Replies{"= 6"});
  EXPECT_EQ(Answer("/glua return tostring(p ~= nil) .. q"), Replies{"= true5"}) << "p and q are globals";
}

TEST_F(DebugCommandTest, UnknownLinesAndTooFewWordsAreRefusedWithoutAnAnswer) {
  Ready();
  for (const char* line : {"", "   ", "/nope 1", "glua return 1", "/seatobj 5", "/carptr", "/native player"}) {
    EXPECT_FALSE(Run(line)) << "'" << line << "'";
  }
  Ticks(2, 50 * kMs);
  EXPECT_TRUE(replies.empty());
}

// Addresses typed by hand may point nowhere, and numbers may be junk; the game goes on and the answer says so.
TEST_F(DebugCommandTest, UnmappedAddressesAndJunkNumbersAnswerWithoutHarm) {
  Ready();
  const std::pair<const char*, const char*> cases[] = {
      {"/callv 10 3", "0x10->vfunc[3](0x0): crashed"},
      {"/callv 0x 12abc ff", "0x0->vfunc[12](0xff): crashed"},
      {"/callv 10 -1", "0x10->vfunc[-1](0x0): crashed"},
      {"/nameped 10 x", "failed"},
      {"/melee 10 20", "no opponent"},
      {"/brain 10 3", "crashed"},
      {"/seatobj 12abc -0", "none"},
      {"/remote -0", "not here"},
  };
  for (const auto& [line, answer] : cases) EXPECT_EQ(Answer(line), Replies{answer}) << line;
  const Replies melee = Answer("/melee 10");
  ASSERT_EQ(melee.size(), 1u);
  EXPECT_EQ(melee[0].rfind("melee 0x10 -> id ", 0), 0u) << "against the local character: " << melee[0];
  EXPECT_NE(melee[0].find("), flag 1: crashed"), std::string::npos) << melee[0];
  EXPECT_EQ(Answer("/glua return 1 + 1"), Replies{"= 2"}) << "the game still runs";
}

TEST_F(DebugCommandTest, LuaFilesAreReadRunAndTheirResultWritten) {
  Ready();
  TempFolder folder;
  const std::string in = (folder.path() / "in.lua").string();
  const std::string out = (folder.path() / "out.txt").string();
  std::ofstream(in) << "local guid = game.game:GetActivePlayer():GetGuid()\nreturn 'guid ' .. tostring(guid)";
  EXPECT_EQ(Answer("/gluarun " + in + " " + out), Replies{"9 bytes to " + out});
  std::ifstream written(out);
  std::string text((std::istreambuf_iterator<char>(written)), std::istreambuf_iterator<char>());
  EXPECT_EQ(text, "guid 7001");

  const std::string missing = (folder.path() / "missing.lua").string();
  EXPECT_EQ(Answer("/gluarun " + missing + " " + out), Replies{"can't read " + missing});
  std::ofstream(in) << "error('no', 0)";
  EXPECT_EQ(Answer("/gluarun " + in + " " + out), Replies{"error: no"});
}

TEST_F(DebugCommandTest, LocalCharacterOnFootAndNobodyToSteer) {
  Ready();
  EXPECT_EQ(Answer("/seat"), Replies{"on foot"});
  EXPECT_EQ(Answer("/getout"), Replies{"not in a car"});
  EXPECT_EQ(Answer("/remote 9"), Replies{"not here"});
  EXPECT_EQ(Answer("/carptr 9"), Replies{"none"});
  EXPECT_EQ(Answer("/seatobj 9 0"), Replies{"none"});
  EXPECT_EQ(Answer("/aimat 9 1"), Replies{"no such character"});
  EXPECT_EQ(Answer("/takeweapon 9 2"), Replies{"no such character"});
  replies.clear();
  ASSERT_TRUE(Run("/fire 9"));
  Ticks(5, 50 * kMs);
  EXPECT_EQ(replies, Replies{"no such character"}) << "said once, and the job ends";
  EXPECT_EQ(Answer("/styles").size(), 1u);
  EXPECT_EQ(replies.front().rfind("us ", 0), 0u) << replies.front();

  // These call their operation on the calling thread and answer at once.
  replies.clear();
  EXPECT_TRUE(Run("/clonemove 4 0x10"));
  EXPECT_TRUE(Run("/ranim 4 walk"));
  EXPECT_EQ(replies, (Replies{"player 4 move 0x10", "ok"}));
}

TEST_F(DebugCommandTest, TheLocalAnimationTakesItsValueAsANumber) {
  Ready();
  EXPECT_EQ(Answer("/animx wave loop 0 2 1.5"),
            Replies{"anim wave loop=true flag=false number=2 value=1.5 blend=0.3/0.3: called"});
  const standin::StandinGame::CharacterActions played = standin->ActionsOf(static_cast<uint8_t*>(standin->Player()));
  EXPECT_EQ(played.animation, "wave");
  EXPECT_EQ(played.value, 1.5f);
  EXPECT_EQ(Answer("/animx"), Replies{"stopped"});
}

TEST_F(DebugCommandTest, AFightCallThatRanIsCalledWhateverTheGameAnswered) {
  Ready();
  // The player against himself: the game's call runs through and answers no.
  const auto player = reinterpret_cast<uintptr_t>(standin->Player());
  const uint32_t id = *reinterpret_cast<const uint32_t*>(player + 0x24);
  const Replies melee = Answer(fmt::format("/melee {:#x} {:#x}", player, player));
  ASSERT_EQ(melee.size(), 1u);
  EXPECT_TRUE(standin->LogHas(fmt::format("StartFistFight {0:#x} against nobody ({0:#x})", id)));
  EXPECT_EQ(melee[0], fmt::format("melee {0:#x} -> id {1} ({0:#x}), flag 1: called", player, id));
}

TEST_F(DebugCommandTest, ARemotePlayersCharacterIsReportedNamedFrozenAndSteeredAgain) {
  Ready();
  game->SpawnRemotePlayer(2, "Bob", At(-1495, 300, 2));
  Ticks(3, 50 * kMs);
  uint8_t* ped = standin->FindNamed("qor_ped_1");
  ASSERT_NE(ped, nullptr);

  const Replies remote = Answer("/remote 2");
  ASSERT_EQ(remote.size(), 1u);
  EXPECT_NE(remote[0].find(fmt::format("entity {:#x} skin ", reinterpret_cast<uintptr_t>(ped))), std::string::npos)
      << remote[0];
  EXPECT_NE(remote[0].find("at -1495.0 300.0 2.0; shown at -1495.0 300.0"), std::string::npos) << remote[0];
  EXPECT_EQ(Answer("/aimat 2 1"), Replies{"aimat: kept"});
  // Ids are 16 bits: a number beyond them names nobody rather than the id it wraps to.
  EXPECT_EQ(Answer("/remote 65538"), Replies{"not here"});
  EXPECT_EQ(Answer("/aimat 65538 1"), Replies{"no such character"});
  EXPECT_EQ(Answer("/takeweapon -65534 2"), Replies{"no such character"});

  EXPECT_EQ(Answer(fmt::format("/nameped {:x} debug_bob", reinterpret_cast<uintptr_t>(ped))), Replies{"named"});
  EXPECT_EQ(standin->FindNamed("debug_bob"), ped);

  EXPECT_EQ(Answer("/freeze"), Replies{"frozen"});
  // Frozen: the character stands although its player runs away.
  for (int i = 1; i <= 10; ++i) {
    PlayerStateData s = At(-1495, 300 + 0.5f * static_cast<float>(i), 2);
    s.moveState = 1;
    game->UpdateRemotePlayer(2, s);
    Ticks(1, 50 * kMs);
  }
  EXPECT_NE(standin->CommandKind(ped), 1);
  EXPECT_EQ(Answer("/freeze"), Replies{"steered"});
  for (int i = 11; i <= 14; ++i) {
    PlayerStateData s = At(-1495, 300 + 0.5f * static_cast<float>(i), 2);
    s.moveState = 1;
    game->UpdateRemotePlayer(2, s);
    Ticks(1, 50 * kMs);
  }
  EXPECT_EQ(standin->CommandKind(ped), 1) << "moving again";
}

TEST_F(DebugCommandTest, ASyncedVehiclesCarIsFound) {
  Ready();
  uint8_t* car = SpawnSyncedCar(3, "Shubert_E_Six", {-1490, 300, 2}, 50 * kMs);
  ASSERT_NE(car, nullptr);
  EXPECT_EQ(Answer("/carptr 3"), Replies{fmt::format("car {:#x}", reinterpret_cast<uintptr_t>(car))});
  EXPECT_EQ(Answer("/carptr 4"), Replies{"none"});
  EXPECT_EQ(Answer("/carptr 65539"), Replies{"none"}) << "not vehicle 3";
}

// The code's last two digits are the seat; from 100 up the local character is put in at once.
TEST_F(DebugCommandTest, TheLocalCharacterGetsIntoASyncedCarOrTheNearestCar) {
  Ready();
  EXPECT_EQ(Answer("/traffic_in"), Replies{"no traffic car within 60 m"});
  uint8_t* far = standin->TrafficCar("smith_v8", -1500, 361, 2);
  EXPECT_EQ(Answer("/traffic_in"), Replies{"no traffic car within 60 m"}) << "61 m away";
  EXPECT_EQ(Answer("/getin 3 2"), Replies{"no such vehicle"});

  uint8_t* car = SpawnSyncedCar(3, "Shubert_E_Six", {-1490, 300, 2}, 50 * kMs);
  ASSERT_NE(car, nullptr);
  auto* player = static_cast<uint8_t*>(standin->Player());
  EXPECT_EQ(Answer("/getin 3 102"), Replies{"getin 102"});
  EXPECT_TRUE(standin->LogHas("CarCommand in seat 2 at once"));
  EXPECT_EQ(standin->Occupant(car, 2), player);
  standin->SeatInCar(player, car, -1);
  EXPECT_EQ(Answer("/getin 3 1"), Replies{"getin 1"});
  EXPECT_TRUE(standin->LogHas("CarCommand in seat 1 walking"));
  standin->SeatInCar(player, car, -1);

  // The nearest car within 60 m, synced or not, at once on the driver's seat. Seating moves the character, so
  // each try starts from the same place.
  uint8_t* near = standin->TrafficCar("smith_v8", -1500, 320, 2);
  standin->SetEntityPosition(player, -1500, 300, 2);
  EXPECT_EQ(Answer("/traffic_in"), Replies{fmt::format("into {:#x} (10 m)", reinterpret_cast<uintptr_t>(car))});
  standin->SeatInCar(player, car, -1);
  game->DespawnVehicle(3);
  Ticks(1, 50 * kMs);
  standin->SetEntityPosition(player, -1500, 300, 2);
  EXPECT_EQ(Answer("/traffic_in"), Replies{fmt::format("into {:#x} (20 m)", reinterpret_cast<uintptr_t>(near))});
  EXPECT_EQ(standin->Occupant(near, 0), player);
  EXPECT_EQ(standin->Occupant(far, 0), nullptr);
}

// The local character stands at (-1500, 300, 2) facing +y, so "ahead" is +y and "to the right" is +x.
TEST_F(DebugCommandTest, PropModelsAreListedMadeAheadAndShownOneAtATime) {
  constexpr uint64_t kLamp = 0xc7, kBench = 0x8a3c55d00e17b2f4ull;
  standin::StandinOptions options;
  options.props = {{kLamp, {-1480, 310, 1}}, {kBench, {-1490, 305, 1}}, {kBench, {-1200, 0, 1}}};
  options.propSetupRefuses = {"qor_prop_4"};
  Ready(options);
  EXPECT_EQ(Answer("/objects"), (Replies{"0:00000000000000c7 x1  1:8a3c55d00e17b2f4 x2  ", "2 model(s)"}));

  EXPECT_EQ(Answer("/objects 7"), Replies{"crash:8a3c55d00e17b2f4: made"}) << "the index clamps to the last model";
  std::vector<standin::StandinPropView> props = standin->MadeProps();
  ASSERT_EQ(props.size(), 1u);
  EXPECT_EQ(props[0].key, kBench);
  EXPECT_TRUE(props[0].active);
  EXPECT_FLOAT_EQ(props[0].position[0], -1500);
  EXPECT_FLOAT_EQ(props[0].position[1], 302.5f);
  EXPECT_FLOAT_EQ(props[0].position[2], 2);
  EXPECT_EQ(props[0].rotation[3], 1) << "upright";

  const auto shown = [&] {
    std::vector<standin::StandinPropView> views;
    for (const standin::StandinPropView& v : standin->MadeProps())
      if (v.name != "qor_prop_1") views.push_back(v);
    return views;
  };
  EXPECT_EQ(Answer("/objview 0"), Replies{"0 crash:00000000000000c7 shown"});
  ASSERT_EQ(shown().size(), 1u);
  EXPECT_EQ(shown()[0].key, kLamp);
  EXPECT_FLOAT_EQ(shown()[0].position[0], -1498);
  EXPECT_FLOAT_EQ(shown()[0].position[1], 304);
  EXPECT_EQ(Answer("/objview 1"), Replies{"1 crash:8a3c55d00e17b2f4 shown"});
  ASSERT_EQ(shown().size(), 1u) << "the lamp went when the bench came";
  EXPECT_EQ(shown()[0].key, kBench);
  // The fourth prop's set-up is refused: nothing stays shown, and the next view has nothing to take away.
  EXPECT_EQ(Answer("/objview 0"), Replies{"0 crash:00000000000000c7 failed"});
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(Answer("/objview 0"), Replies{"0 crash:00000000000000c7 shown"});
  EXPECT_EQ(Answer("/objview 2"), Replies{"none"});
  EXPECT_TRUE(shown().empty()) << "out of range still takes the shown prop away";
  EXPECT_EQ(Answer("/objview -1"), Replies{"none"});
  EXPECT_EQ(standin->MadeProps().size(), 1u) << "the prop /objects made is no shown prop";
}

TEST_F(DebugCommandTest, AWorldWithoutPropsHasNoModelToListMakeOrShow) {
  Ready();
  EXPECT_EQ(Answer("/objects"), Replies{"0 model(s)"});
  EXPECT_EQ(Answer("/objects 3"), Replies{"0 model(s)"});
  EXPECT_EQ(Answer("/objview 0"), Replies{"none"});
  EXPECT_TRUE(standin->MadeProps().empty());
}

}  // namespace
}  // namespace qor::test
