// Native calls, entity natives, camera moves and rays through GameDE on the stand-in game: the chunks run in
// the stand-in's game Lua, rays through its physics, the camera moves in its camera manager.

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "client/game/BridgeState.h"
#include "client/game/natives/EntityNatives.h"
#include "lauxlib.h"
#include "lua.h"
#include "tests/bridge/StandinFixture.h"

namespace qor::test {
namespace {

constexpr int64_t kMs = 1'000'000;

struct Reply {
  bool called = false;
  bool ok = false;
  std::string text;
  int count = 0;
};

class NativeCallsTest : public StandinTest {
 protected:
  void Ready() {
    Start();
    standin->StartNewGame();
    ASSERT_TRUE(TickUntilReady());
  }
  // A remote player standing at the place, with its character made.
  void RemoteAt(uint16_t id, float x, float y, float z) {
    PlayerStateData s;
    s.position = {x, y, z};
    game->SpawnRemotePlayer(id, "P" + std::to_string(id), s);
    Ticks(3, 50 * kMs);
  }
  std::function<void(bool, std::string)> Into(Reply& r) {
    return [&r](bool ok, std::string text) {
      r.called = true;
      r.ok = ok;
      r.text = std::move(text);
      ++r.count;
    };
  }
  Reply Call(const std::string& target, const std::string& function, std::vector<ScriptValue> args = {}) {
    Reply r;
    game->CallNative(target, function, args, Into(r));
    Ticks(1, 50 * kMs);
    return r;
  }
  size_t CallsLogged(const std::string& line) {
    size_t n = 0;
    for (const std::string& l : standin->CallLog()) n += l == line;
    return n;
  }
};

TEST_F(NativeCallsTest, CallsRunInTheGamesLuaAndAnswerAsJson) {
  Ready();
  RemoteAt(2, -1495, 300, 2);

  Reply r = Call("player", "GetGuid");
  EXPECT_TRUE(r.ok) << r.text;
  EXPECT_EQ(r.text, "[7001]");

  r = Call("ped:2", "GetHealth");
  EXPECT_TRUE(r.ok) << r.text;
  EXPECT_EQ(r.text, "[720]");
  EXPECT_TRUE(standin->LogHas("lua game.entitywrapper:GetEntityByName(\"qor_ped_1\")"));
  r = Call("ped:2", "GetPos");
  EXPECT_EQ(r.text, R"([{"x":-1495,"y":300,"z":2}])");

  // Script text stays one string argument.
  r = Call("game.hud", "Show", {ScriptValue("\"); broken = true --\n"), ScriptValue(1.5), ScriptValue()});
  EXPECT_TRUE(r.ok) << r.text;
  EXPECT_EQ(r.text, "[null]") << "the recording object returns one nil";
  EXPECT_TRUE(standin->LogHas("lua game.hud:Show(\"\\\"); broken = true --\\\n\", 1.5, nil)"));
  lua_getglobal(standin->ScriptState(), "broken");
  EXPECT_TRUE(lua_isnil(standin->ScriptState(), -1));
  lua_pop(standin->ScriptState(), 1);

  struct Failure {
    std::string target, function, text;
  };
  const Failure failures[] = {
      {"ped:12", "GetHealth", "player 12's character isn't shown here"},
      {"ped:", "GetHealth", "player 's character isn't shown here"},
      {"hud", "Show", "unknown target: hud"},
      {"game.hud.x", "Show", "unknown target: game.hud.x"},
      {"ped:2", "Fly", "ped:2 has no function Fly"},
      {"vehicle:7", "GetSpeed", "vehicle:7: not there (streamed out?)"},
  };
  for (const Failure& f : failures) {
    r = Call(f.target, f.function);
    EXPECT_TRUE(r.called) << f.target;
    EXPECT_FALSE(r.ok) << f.target;
    EXPECT_NE(r.text.find(f.text), std::string::npos) << r.text;
  }
}

TEST_F(NativeCallsTest, ALongAnswerComesWhole) {
  Ready();
  lua_State* L = standin->ScriptState();
  ASSERT_EQ(luaL_dostring(L, "game.text = {Long = function(self, n) return string.rep('x', n) end}"), 0);
  const Reply r = Call("game.text", "Long", {ScriptValue(70000.0)});
  EXPECT_TRUE(r.ok) << r.text.substr(0, 200);
  EXPECT_EQ(r.text, "[\"" + std::string(70000, 'x') + "\"]");
}

TEST_F(NativeCallsTest, BadNamesAndArgumentsAreRefusedAtOnce) {
  Ready();
  const std::string argumentError = "an argument can't be passed (nil, boolean, number, string or {x, y, z})";
  auto table = std::make_shared<ScriptValue::Table>();
  table->emplace_back(ScriptValue("x"), ScriptValue(1.0));
  table->emplace_back(ScriptValue("y"), ScriptValue(2.0));
  const struct {
    std::string function;
    std::vector<ScriptValue> args;
    std::string text;
  } cases[] = {
      {"1abc", {}, "not a function name: 1abc"},
      {"", {}, "not a function name: "},
      {std::string(65, 'a'), {}, "not a function name: " + std::string(65, 'a')},
      {"Show()--", {}, "not a function name: Show()--"},
      {"Show", {ScriptValue(table)}, argumentError},
      {"Show", {ScriptValue(std::numeric_limits<double>::quiet_NaN())}, argumentError},
  };
  for (const auto& c : cases) {
    Reply r;
    game->CallNative("game.hud", c.function, c.args, Into(r));
    EXPECT_TRUE(r.called) << "before any tick: " << c.function;
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.text, c.text);
    Ticks(1, 50 * kMs);
    EXPECT_EQ(r.count, 1) << "and never again";
  }
}

TEST_F(NativeCallsTest, EntityNativesRunAgainOnEveryNewEntityOfTheirTarget) {
  Ready();
  // Stored while the player's record exists but its character is not made yet: keyed calls wait for the
  // character, and so does a one-shot call; a key stored with no function is gone again.
  PlayerStateData s;
  s.position = {-1495, 300, 2};
  game->SpawnRemotePlayer(2, "P2", s);
  game->SetEntityNative("ped:2", "look", "GetPos", {});
  game->SetEntityNative("ped:2", "gone", "Vanish", {});
  game->SetEntityNative("ped:2", "gone", "", {});
  game->SetEntityNative("ped:2", "", "GetHealth", {});
  Ticks(8, 50 * kMs);
  ASSERT_NE(standin->FindNamed("qor_ped_1"), nullptr);
  EXPECT_EQ(CallsLogged("lua qor_ped_1:GetPos()"), 1u);
  EXPECT_EQ(CallsLogged("lua qor_ped_1:GetHealth()"), 1u);
  EXPECT_FALSE(LoggedContaining("native Vanish"));

  // The same entity: a keyed call runs at once, nothing runs twice.
  game->SetEntityNative("ped:2", "again", "GetHealth", {});
  Ticks(6, 50 * kMs);
  EXPECT_EQ(CallsLogged("lua qor_ped_1:GetHealth()"), 2u);
  EXPECT_EQ(CallsLogged("lua qor_ped_1:GetPos()"), 1u);

  // A new character for the player: every keyed call runs on it, in key order; the one-shot call does not.
  s.position = {-1490, 300, 2};
  game->SpawnRemotePlayer(2, "P2", s);
  Ticks(8, 50 * kMs);
  EXPECT_EQ(CallsLogged("lua qor_ped_2:GetHealth()"), 1u);
  EXPECT_EQ(CallsLogged("lua qor_ped_2:GetPos()"), 1u);

  // A failing stored call is logged, and kept.
  game->SetEntityNative("ped:2", "bad", "Fly", {});
  Ticks(2, 50 * kMs);
  EXPECT_TRUE(LoggedContaining("[client] native Fly on ped:2: "));

  // The player leaves: its natives go with it, so a later player of that id starts with none.
  game->DespawnRemotePlayer(2);
  Ticks(6, 50 * kMs);
  RemoteAt(2, -1495, 300, 2);
  Ticks(6, 50 * kMs);
  EXPECT_EQ(CallsLogged("lua qor_ped_3:GetPos()"), 0u);
  EXPECT_EQ(CallsLogged("lua qor_ped_3:GetHealth()"), 0u);

  // The local player: its calls run on the active player; a global target's are stored and never run.
  game->SetEntityNative("player", "id", "GetGuid", {ScriptValue(3.0)});
  game->SetEntityNative("game.hud", "hud", "Show", {});
  Ticks(6, 50 * kMs);
  EXPECT_TRUE(standin->LogHas("lua player:GetGuid(3)"));
  EXPECT_FALSE(standin->LogHas("lua game.hud:Show()"));
  // Forgetting the entity (a car that changed hands) runs the keyed calls again on the next pass.
  EXPECT_EQ(CallsLogged("lua player:GetGuid(3)"), 1u);
  game->entityNatives().ForgetEntity("player");
  Ticks(6, 50 * kMs);
  EXPECT_EQ(CallsLogged("lua player:GetGuid(3)"), 2u);
}

TEST_F(NativeCallsTest, EntityNativesWaitAtLeast200MsBetweenPasses) {
  Ready();
  RemoteAt(2, -1495, 300, 2);
  Ticks(1, 300 * kMs);
  game->SetEntityNative("ped:2", "", "GetPos", {});
  Ticks(1, 1 * kMs);  // stored; the pass ran less than 200 ms ago
  Ticks(3, 60 * kMs);
  EXPECT_EQ(CallsLogged("lua qor_ped_1:GetPos()"), 0u) << "181 ms after the last pass";
  Ticks(2, 60 * kMs);
  EXPECT_EQ(CallsLogged("lua qor_ped_1:GetPos()"), 1u);
}

TEST_F(NativeCallsTest, RaysHitTheGroundAndNameWhoStandsThere) {
  Ready();
  standin->groundHeight = 2;
  RemoteAt(2, -1495, 300, 2);
  RemoteAt(0xE001, -1480, 300, 2);

  struct Ray {
    Vec3 from, to;
    std::optional<client::IGame::RayHit> hit;
    int calls = 0;
  };
  const auto cast = [&](Vec3 from, Vec3 to) {
    Ray ray{from, to, {}, 0};
    game->Raycast(from, to, [&ray](std::optional<client::IGame::RayHit> hit) {
      ray.hit = std::move(hit);
      ++ray.calls;
    });
    Ticks(1, 50 * kMs);
    EXPECT_EQ(ray.calls, 1);
    return ray;
  };
  Ray ray = cast({-1495.5f, 300, 10}, {-1495.5f, 300, -10});
  ASSERT_TRUE(ray.hit.has_value());
  EXPECT_FLOAT_EQ(ray.hit->position.z, 2);
  EXPECT_FLOAT_EQ(ray.hit->normal.z, 1);
  EXPECT_FLOAT_EQ(ray.hit->distance, 8);
  EXPECT_EQ(ray.hit->kind, "player");
  EXPECT_EQ(ray.hit->id, 2);
  EXPECT_TRUE(standin->LogHas("physics ray hits at 800 cm"));

  ray = cast({-1480, 300.5f, 10}, {-1480, 300.5f, 0});
  ASSERT_TRUE(ray.hit.has_value());
  EXPECT_EQ(ray.hit->kind, "npc");
  EXPECT_EQ(ray.hit->id, 0xE001);

  ray = cast({-1400, 300, 10}, {-1400, 300, -10});
  ASSERT_TRUE(ray.hit.has_value());
  EXPECT_EQ(ray.hit->kind, "");
  EXPECT_EQ(ray.hit->id, 0);

  // From inside the local player's body (it stands at -1500, 300, 2, here 0.3 m above the ground) down to the
  // ground: the ray starts again past the body.
  standin->groundHeight = 1.7f;
  ray = cast({-1500, 300, 3}, {-1500, 300, 0});
  ASSERT_TRUE(ray.hit.has_value());
  EXPECT_FLOAT_EQ(ray.hit->position.z, 1.7f);
  EXPECT_NEAR(ray.hit->distance, 1.3f, 1e-5f);
  standin->groundHeight = 2;

  EXPECT_FALSE(cast({-1400, 300, 10}, {-1400, 300, 5}).hit.has_value()) << "the ground is beyond its end";
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_FALSE(cast({nan, 300, 10}, {-1400, 300, -10}).hit.has_value());
}

TEST_F(NativeCallsTest, TheCameraLocksOnThePlayerAndLetsGo) {
  Ready();
  CameraData before;
  ASSERT_TRUE(game->GetCamera(before));
  game->SetCameraOnPlayer({0, -3.5f, 1}, {0, 0, 1.6f}, 0.5f);
  Ticks(1, 50 * kMs);
  EXPECT_TRUE(standin->LogHas("camera locked on the player at (-150000, 29650, 300) cm"));
  EXPECT_TRUE(standin->LogHas("camera on the player over 500 ms"));
  CameraData camera;
  ASSERT_TRUE(game->GetCamera(camera));
  EXPECT_FLOAT_EQ(camera.position.x, -1500);
  EXPECT_FLOAT_EQ(camera.position.y, 296.5f);
  EXPECT_FLOAT_EQ(camera.position.z, 3);
  EXPECT_NEAR(camera.forward.y, 3.5f / std::hypot(3.5f, 0.6f), 1e-5f);
  EXPECT_NEAR(camera.forward.z, 0.6f / std::hypot(3.5f, 0.6f), 1e-5f);

  game->ResetCamera();
  Ticks(1, 50 * kMs);
  EXPECT_TRUE(standin->LogHas("lua camera unlocked"));
  ASSERT_TRUE(game->GetCamera(camera));
  EXPECT_EQ(camera.position.y, before.position.y);

  game->SetCameraOnPlayer({std::numeric_limits<float>::infinity(), 0, 0}, {}, 0.5f);
  game->SetCameraOnPlayer({0, 0, 1}, {0, 0, 1}, 0.5f);
  Ticks(1, 50 * kMs);
  EXPECT_TRUE(Logged("[client] camera: not a finite number"));
  EXPECT_TRUE(LoggedContaining("LockSetActor: no player, or nothing to look at"));
}

}  // namespace
}  // namespace qor::test

namespace qor::test {
namespace {

TEST_F(NativeCallsTest, SyncedVehiclesAreTargetsAndWhatRaysHit) {
  Ready();
  VehicleStateData state;
  state.position = {-1480, 300, 2};
  game->SetEntityNative("vehicle:7", "lock", "SetDoorsLocked", {ScriptValue(true)});
  game->SpawnVehicle(7, "Shubert_E_Six", state);
  Ticks(8, 50 * kMs);
  ASSERT_NE(standin->FindCar("qor_vehicle_7"), nullptr);
  EXPECT_EQ(CallsLogged("lua qor_vehicle_7:SetDoorsLocked(true)"), 1u) << "once on its car";

  Reply r = Call("vehicle:7", "GetSpeed");
  EXPECT_TRUE(r.ok) << r.text;
  EXPECT_TRUE(standin->LogHas("lua qor_vehicle_7:GetSpeed()"));

  std::optional<client::IGame::RayHit> hit;
  game->Raycast({-1481, 301, 10}, {-1481, 301, -10}, [&](std::optional<client::IGame::RayHit> h) { hit = h; });
  Ticks(1, 50 * kMs);
  ASSERT_TRUE(hit.has_value());
  EXPECT_EQ(hit->kind, "vehicle");
  EXPECT_EQ(hit->id, 7);

  // The vehicle goes: its natives with it.
  game->DespawnVehicle(7);
  Ticks(6, 50 * kMs);
  game->SpawnVehicle(7, "Shubert_E_Six", state);
  Ticks(8, 50 * kMs);
  ASSERT_NE(standin->FindCar("qor_vehicle_7"), nullptr);
  EXPECT_EQ(CallsLogged("lua qor_vehicle_7:SetDoorsLocked(true)"), 1u);
}

}  // namespace
}  // namespace qor::test
