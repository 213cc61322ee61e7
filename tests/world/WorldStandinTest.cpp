// Objects and map icons through GameDE on the stand-in game: props cloned from the world's own, and icons in
// the game's navigation through its Lua.

#include <cmath>
#include <limits>

#include "client/game/BridgeState.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/GameLua.h"
#include "tests/bridge/StandinFixture.h"

namespace qor::test {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr uint64_t kBench = 0x8a3c55d00e17b2f4ull;
constexpr uint64_t kLamp = 0x00000000000000c7ull;

class WorldStandinTest : public StandinTest {
 protected:
  void Ready(standin::StandinOptions options = {}) {
    options.props = {{kLamp, {-1480, 310, 1}}, {kBench, {-1490, 305, 1}}, {kBench, {-1200, 0, 1}}};
    Start(options);
    standin->StartNewGame();
    ASSERT_TRUE(TickUntilReady());
  }
  size_t Calls(const std::string& line) {
    size_t n = 0;
    for (const std::string& l : standin->CallLog()) n += l == line;
    return n;
  }
  size_t CallsStartingWith(const std::string& start) {
    size_t n = 0;
    for (const std::string& l : standin->CallLog()) n += l.starts_with(start);
    return n;
  }
};

TEST_F(WorldStandinTest, AnObjectIsAClonedPropThatMovesAndGoes) {
  Ready();
  game->SpawnObject(3, "crash:8A3C55D00E17B2F4", {-1495, 300, 2}, {0, 0, 0.6f, 0.8f});
  game->MoveObject(9, {1, 2, 3}, {});  // unknown: nothing
  Ticks(1, 50 * kMs);
  std::vector<standin::StandinPropView> props = standin->MadeProps();
  ASSERT_EQ(props.size(), 1u);
  EXPECT_EQ(props[0].name, "qor_prop_1");
  EXPECT_EQ(props[0].key, kBench);
  EXPECT_TRUE(props[0].active);
  EXPECT_EQ(props[0].modelId, 0x702u) << "the template's model id, the bench being the second model";
  EXPECT_EQ(props[0].position[0], -1495);
  EXPECT_EQ(props[0].position[1], 300);
  EXPECT_EQ(props[0].position[2], 2);
  // The game turns the other way round: x, y and z go in negated.
  EXPECT_FLOAT_EQ(props[0].rotation[2], -0.6f);
  EXPECT_FLOAT_EQ(props[0].rotation[3], 0.8f);

  game->MoveObject(3, {-1400, 250, 3}, {0, 0, 0, 1});
  Ticks(1, 50 * kMs);
  props = standin->MadeProps();
  ASSERT_EQ(props.size(), 1u);
  EXPECT_EQ(props[0].position[0], -1400);
  EXPECT_FLOAT_EQ(props[0].rotation[2], 0);

  game->DespawnObject(3);
  game->DespawnObject(3);
  game->MoveObject(3, {1, 2, 3}, {});
  Ticks(1, 50 * kMs);
  EXPECT_TRUE(standin->MadeProps().empty());
  EXPECT_EQ(Calls("DeactivateEntity qor_prop_1"), 1u);
  EXPECT_EQ(Calls("DestroyEntity qor_prop_1"), 1u);

  // A lower-case key without the prefix names the lamp.
  game->SpawnObject(4, "c7", {-1495, 301, 2}, {});
  Ticks(1, 50 * kMs);
  props = standin->MadeProps();
  ASSERT_EQ(props.size(), 1u);
  EXPECT_EQ(props[0].name, "qor_prop_2");
  EXPECT_EQ(props[0].key, kLamp);
}

TEST_F(WorldStandinTest, AModelThatIsNotHereMakesNothing) {
  Ready();
  for (const char* model : {"crash:1234", "bench", "", "crash:8a3c55d00e17b2f4a"}) {
    game->SpawnObject(5, model, {-1495, 300, 2}, {});
    Ticks(1, 50 * kMs);
    EXPECT_TRUE(Logged(std::string("[client] object 5: no model '") + model + "' here (see /objects)")) << model;
  }
  EXPECT_EQ(CallsStartingWith("CreateEntity 20"), 0u);
  game->SpawnObject(5, "crash:c7", {-1495, 300, 2}, {});
  Ticks(1, 50 * kMs);
  ASSERT_EQ(standin->MadeProps().size(), 1u);
  EXPECT_EQ(standin->MadeProps()[0].name, "qor_prop_1") << "only attempts to make a prop use up a number";
}

// A second spawn of an id removes the old prop first, even when the new one cannot be made; a prop that failed
// after it existed is destroyed again, and its number is used up.
TEST_F(WorldStandinTest, ARespawnRemovesTheOldPropAndAFailedOneLeavesNothing) {
  standin::StandinOptions options;
  options.propSetupRefuses = {"qor_prop_2"};
  Ready(options);
  game->SpawnObject(1, "crash:c7", {-1495, 300, 2}, {});
  Ticks(1, 50 * kMs);
  ASSERT_EQ(standin->MadeProps().size(), 1u);
  ASSERT_EQ(standin->MadeProps()[0].name, "qor_prop_1");

  game->SpawnObject(1, "crash:8a3c55d00e17b2f4", {-1490, 300, 2}, {});
  game->MoveObject(1, {0, 0, 0}, {});
  Ticks(1, 50 * kMs);
  EXPECT_TRUE(Logged("[client] object 1 (crash:8a3c55d00e17b2f4): making it failed"));
  EXPECT_EQ(Calls("DestroyEntity qor_prop_1"), 1u);
  EXPECT_TRUE(standin->MadeProps().empty());
  EXPECT_EQ(CallsStartingWith("CreateEntity 20"), 2u);
  EXPECT_EQ(CallsStartingWith("DestroyEntity"), 2u) << "the refused prop is destroyed again";

  game->SpawnObject(1, "crash:c7", {-1495, 300, 2}, {});
  Ticks(1, 50 * kMs);
  ASSERT_EQ(standin->MadeProps().size(), 1u);
  EXPECT_EQ(standin->MadeProps()[0].name, "qor_prop_3");
  EXPECT_TRUE(standin->MadeProps()[0].active);
}

// A place that is no number would go into the game's own position and rotation code: such a spawn makes nothing
// and such a move leaves the prop where it stands.
TEST_F(WorldStandinTest, APlaceThatIsNoNumberNeverReachesAProp) {
  Ready();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  game->SpawnObject(1, "crash:c7", {nan, 300, 2}, {});
  game->SpawnObject(2, "crash:c7", {-1495, 300, 2}, {0, 0, -inf, 1});
  Ticks(1, 50 * kMs);
  EXPECT_EQ(CallsStartingWith("CreateEntity 20"), 0u);
  EXPECT_TRUE(Logged("[client] object 1: not placed, its place is not a number"));
  EXPECT_TRUE(Logged("[client] object 2: not placed, its place is not a number"));

  game->SpawnObject(3, "crash:c7", {-1495, 300, 2}, {});
  game->MoveObject(3, {-1400, inf, 3}, {});
  game->MoveObject(3, {-1400, 250, 3}, {nan, 0, 0, 1});
  Ticks(1, 50 * kMs);
  const std::vector<standin::StandinPropView> props = standin->MadeProps();
  ASSERT_EQ(props.size(), 1u);
  EXPECT_EQ(props[0].name, "qor_prop_1") << "a refused spawn uses up no number";
  EXPECT_EQ(props[0].position[0], -1495);
  EXPECT_EQ(props[0].position[1], 300);
  for (float r : props[0].rotation) EXPECT_TRUE(std::isfinite(r));
  EXPECT_EQ(CountLogged("[client] object 3: not moved, its place is not a number"), 2u);
}

TEST_F(WorldStandinTest, WithoutAModelToCloneIntoNoEntityIsMade) {
  standin::StandinOptions options;
  options.modelObjects = 0;
  Ready(options);
  game->SpawnObject(2, "crash:c7", {-1495, 300, 2}, {});
  Ticks(1, 50 * kMs);
  EXPECT_TRUE(Logged("[client] object 2 (crash:c7): making it failed"));
  EXPECT_EQ(CallsStartingWith("CreateEntity 20"), 0u);
  EXPECT_TRUE(standin->MadeProps().empty());
}

BlipData Fixed(float x, float y, uint8_t icon = 3) {
  BlipData b;
  b.position = {x, y, 1};
  b.icon = icon;
  b.style = 1;
  return b;
}

BlipData On(uint8_t kind, int32_t target) {
  BlipData b;
  b.kind = kind;
  b.target = target;
  b.icon = 2;
  b.style = 1;
  return b;
}

TEST_F(WorldStandinTest, MapIconsGoThroughTheGamesNavigation) {
  Ready();
  PlayerStateData bob;
  bob.position = {-1495, 300, 2};
  game->SpawnRemotePlayer(2, "Bob", bob);
  VehicleStateData car;
  car.position = {-1490, 300, 1};
  game->SpawnVehicle(7, "smith_v8", car);
  for (int i = 0; i < 10 && standin->FindCar("qor_vehicle_7") == nullptr; ++i) Ticks(1, 50 * kMs);
  ASSERT_NE(standin->FindNamed("qor_ped_1"), nullptr);
  ASSERT_NE(standin->FindCar("qor_vehicle_7"), nullptr);

  const float nan = std::numeric_limits<float>::quiet_NaN();
  game->SyncBlips({{1, Fixed(-1400.5f, 250.25f)},
                   {0x10001, Fixed(-1400.5f, 250.25f, 7)},
                   {2, On(1, 2)},
                   {3, On(1, 0x10002)},
                   {4, On(2, 7)},
                   {5, Fixed(nan, 1)},
                   {6, On(2, 0x10007)}});
  Ticks(1, 50 * kMs);
  EXPECT_EQ(standin->MapIcons(),
            (std::vector<std::string>{"entity qor_ped_1 icon 2 style 1", "entity qor_vehicle_7 icon 2 style 1",
                                      "position 1 at (-1400.50, 250.25) icon 3 style 1",
                                      "position 2 at (-1400.50, 250.25) icon 7 style 1"}));
  EXPECT_TRUE(Logged("[client] map icon 5: its position is not a finite number"));

  // Moving the server's icon re-registers it and the script's icon of the same id stays; the vehicle's icon
  // goes with its car and waits for it.
  game->DespawnVehicle(7);
  game->SyncBlips({{1, Fixed(-1300, 200)}, {0x10001, Fixed(-1400.5f, 250.25f, 7)}, {2, On(1, 2)}, {4, On(2, 7)}});
  Ticks(1, 50 * kMs);
  EXPECT_EQ(standin->MapIcons(), (std::vector<std::string>{"entity qor_ped_1 icon 2 style 1",
                                                           "position 2 at (-1400.50, 250.25) icon 7 style 1",
                                                           "position 3 at (-1300.00, 200.00) icon 3 style 1"}));

  game->SyncBlips({});
  Ticks(1, 50 * kMs);
  EXPECT_TRUE(standin->MapIcons().empty());
  EXPECT_FALSE(LoggedContaining("navigation:")) << "the navigation refused a call";
}

// Syncs that come while the world is not ready do not pile up: the newest one is synced once it is.
TEST_F(WorldStandinTest, MapIconSyncsBeforeTheWorldIsReadyKeepOnlyTheNewest) {
  Start();
  const size_t queued = game->QueuedJobs();
  for (int i = 0; i < 8; ++i) game->SyncBlips({{1, Fixed(-1400.0f + static_cast<float>(i), 250)}});
  EXPECT_EQ(game->QueuedJobs(), queued + 1);
  standin->StartNewGame();
  ASSERT_TRUE(TickUntilReady());
  Ticks(1, 50 * kMs);
  EXPECT_EQ(standin->MapIcons(), (std::vector<std::string>{"position 1 at (-1393.00, 250.00) icon 3 style 1"}));
  // Once synced, the next sync waits again.
  game->SyncBlips({});
  EXPECT_EQ(game->QueuedJobs(), 1u);
  Ticks(1, 50 * kMs);
  EXPECT_TRUE(standin->MapIcons().empty());
}

// What the tests above rely on: the stand-in's navigation and props refuse the calls the game would not take.
TEST_F(WorldStandinTest, TheStandinRefusesWhatTheGameWouldNot) {
  Ready();
  struct Case {
    const char* chunk;
    const char* error;  // empty: accepted
  };
  const Case cases[] = {
      {"game.navigation:RegisterIconEntity(\"qor_ped_1\", 2, 1, \"0\", false)", ""},
      {"game.navigation:RegisterIconEntity(\"qor_ped_1\", 2, 1, \"0\", false)", "qor_ped_1 has an icon already"},
      {"game.navigation:UnregisterIconEntity(\"qor_ped_1\")", ""},
      {"game.navigation:UnregisterIconEntity(\"qor_ped_1\")", "no icon on qor_ped_1"},
      {"game.navigation:UnregisterIconPos(1)", "no position icon 1"},
      {"return game.navigation:RegisterIconPos(1.0, 2.0, 300, 1, \"0\", false)", "icon is no byte"},
      {"return game.navigation:RegisterIconPos(1.0, 2.0, 3, 1)", "unknown trailing arguments"},
      {"return game.navigation:RegisterIconPos(inf, 2.0, 3, 1, \"0\", false)", "position is no number"},
      {"return game.navigation.RegisterIconPos(1.0, 2.0, 3, 1, \"0\", false)", "without the navigation object"},
  };
  for (const Case& c : cases) {
    std::string error;
    std::string result;
    const bool ok = client::RunGameLua(c.chunk, error, &result);
    EXPECT_EQ(ok, c.error[0] == '\0') << c.chunk << ": " << error;
    EXPECT_NE(error.find(c.error), std::string::npos) << c.chunk << ": " << error;
  }
  EXPECT_TRUE(standin->MapIcons().empty());

  // A prop the registry sets up before it wears a model.
  void* prop = client::CreateEntityOfType(20);
  ASSERT_NE(prop, nullptr);
  EXPECT_FALSE(client::InitFromRegistry(prop, 20, "qor_prop_9"));
  EXPECT_TRUE(standin->LogHas("fault: prop set up before it has a model"));
  expectedFaults = 1;
}

}  // namespace
}  // namespace qor::test
