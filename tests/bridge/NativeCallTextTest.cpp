// The Lua text of native calls, run in a real Lua state: literals, targets and labels hold whatever server
// or script text they carry, and the prelude's JSON answer.

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <limits>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "client/game/natives/NativeCallText.h"
#include "client/game/world/RayHitRules.h"
#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"

namespace qor::client {
namespace {

const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

ScriptValue Table(std::vector<std::pair<ScriptValue, ScriptValue>> pairs) {
  return ScriptValue(std::make_shared<ScriptValue::Table>(std::move(pairs)));
}
ScriptValue Num(double n) { return ScriptValue(n); }

std::string Literal(const ScriptValue& v) {
  std::string out;
  return ScriptValueToLua(v, out) ? out : "<refused>";
}

// A vector as the game makes it: a user datum whose x, y and z read as fields.
int VectorIndex(lua_State* L) {
  const float* v = static_cast<const float*>(lua_touserdata(L, 1));
  const char* key = lua_tostring(L, 2);
  if (key != nullptr && key[0] >= 'x' && key[0] <= 'z' && key[1] == 0) {
    lua_pushnumber(L, v[key[0] - 'x']);
    return 1;
  }
  return 0;
}
int NewVector(lua_State* L) {
  auto* v = static_cast<float*>(lua_newuserdatauv(L, 3 * sizeof(float), 0));
  for (int i = 0; i < 3; ++i) v[i] = static_cast<float>(luaL_checknumber(L, 2 + i));
  if (luaL_newmetatable(L, "vector") != 0) {
    lua_pushcfunction(L, &VectorIndex);
    lua_setfield(L, -2, "__index");
  }
  lua_setmetatable(L, -2);
  return 1;
}

// A Lua state with a game object whose Echo returns what it was given, and a Math:newVector.
class GameLua : public ::testing::Test {
 protected:
  void SetUp() override {
    L = luaL_newstate();
    luaL_openlibs(L);
    lua_newtable(L);
    lua_pushcfunction(L, &NewVector);
    lua_setfield(L, -2, "newVector");
    lua_setglobal(L, "Math");
    ASSERT_EQ(luaL_dostring(L,
                            "game = {probe = {Echo = function(self, ...) return ... end,"
                            "  Nothing = function(self) end,"
                            "  Vector = function(self) return Math:newVector(1.5, -2, 3) end,"
                            "  Lost = function(self) return Math:newVector(0/0, 1/0, 2), 'kept' end},"
                            "  entitywrapper = {GetEntityByName = function(self, name) return nil end}}"),
              0);
  }
  void TearDown() override { lua_close(L); }

  // Runs the chunk; its result, or "error: " and the message.
  std::string Run(const std::string& chunk) {
    if (luaL_loadbufferx(L, chunk.data(), chunk.size(), "=qor", "t") != 0 || lua_pcall(L, 0, 1, 0) != 0) {
      std::string e = std::string("error: ") + lua_tostring(L, -1);
      lua_settop(L, 0);
      return e;
    }
    size_t n = 0;
    const char* s = lua_tolstring(L, -1, &n);
    std::string out = s != nullptr ? std::string(s, n) : "<not text>";
    lua_settop(L, 0);
    return out;
  }
  std::string Call(const std::string& function, const std::vector<ScriptValue>& args) {
    std::string argsText;
    if (!NativeArgsText(args, argsText)) return "<refused>";
    return Run(NativeChunk("game.probe", NativeLabel("game.probe"), function, argsText));
  }
  bool Broken() {
    lua_getglobal(L, "broken");
    const bool set = !lua_isnil(L, -1);
    lua_pop(L, 1);
    return set;
  }

  lua_State* L = nullptr;
};

TEST(NativeCallText, FunctionNamesAreIdentifiersOnly) {
  for (const std::string& name : {std::string("GetHealth"), std::string("_x"), std::string("a1"), std::string(64, 'f')})
    EXPECT_TRUE(IsLuaIdentifierPath(name, false)) << name;
  for (const std::string& name :
       {std::string(), std::string("1abc"), std::string(65, 'f'), std::string("a.b"), std::string("a b"),
        std::string("f()"), std::string("a\0b", 3), std::string("\xC3\xA9t\xC3\xA9"), std::string("a-b")})
    EXPECT_FALSE(IsLuaIdentifierPath(name, false)) << name;
  EXPECT_TRUE(IsLuaIdentifierPath("game.hud", true));
  EXPECT_FALSE(IsLuaIdentifierPath("9.hud", true));
}

TEST(NativeCallText, LiteralsOfEachValue) {
  const struct {
    ScriptValue value;
    const char* literal;
  } cases[] = {
      {ScriptValue(), "nil"},
      {ScriptValue(true), "true"},
      {ScriptValue(false), "false"},
      {Num(1.5), "1.5"},
      {Num(0.1), "0.10000000000000001"},
      {Num(-0.0), "-0"},
      {Num(1e300), "1.0000000000000001e+300"},
      {Num(-5e-324), "-4.9406564584124654e-324"},
      {ScriptValue("a\"b"), R"("a\"b")"},
      {ScriptValue("back\\slash"), R"("back\\slash")"},
      {ScriptValue("line\nnext"), R"("line\010next")"},
      {ScriptValue(std::string("nul\0"
                               "7",
                               5)),
       R"("nul\0007")"},
      {ScriptValue("\xC3"), "\"\xC3\""},
      {ScriptValue("\x7F"), "\"\x7F\""},
      {Table({{"x", Num(1)}, {"y", Num(2)}, {"z", Num(3)}, {"w", Num(4)}}), "Math:newVector(1, 2, 3)"},
      {Table({{"z", Num(0.123456789123)}, {"y", Num(2)}, {"x", Num(-1)}, {Num(1), Num(9)}}),
       "Math:newVector(-1, 2, 0.123456789)"},
      {Table({{"x", Num(1)}, {"x", Num(5)}, {"y", Num(2)}}), "Math:newVector(5, 2, 0)"},
      {Table({{"x", Num(1)}, {"y", Num(2)}}), "<refused>"},
      {Table({{"x", Num(1)}, {"y", Num(2)}, {"z", ScriptValue("3")}}), "<refused>"},
      {Table({}), "<refused>"},
      {Num(kNaN), "<refused>"},
      {Num(kInf), "<refused>"},
      {Num(-kInf), "<refused>"},
      {Table({{"x", Num(kNaN)}, {"y", Num(2)}, {"z", Num(3)}}), "<refused>"},
      {Table({{"x", Num(1)}, {"y", Num(kInf)}, {"z", Num(3)}}), "<refused>"},
  };
  for (const auto& c : cases) EXPECT_EQ(Literal(c.value), c.literal);

  std::string text;
  ASSERT_TRUE(NativeArgsText({ScriptValue(), ScriptValue(true), Num(1.5), ScriptValue("a\"b"),
                              Table({{"x", Num(1)}, {"y", Num(2)}, {"z", Num(3)}, {"w", Num(4)}})},
                             text));
  EXPECT_EQ(text, R"(, nil, true, 1.5, "a\"b", Math:newVector(1, 2, 3))");
  ASSERT_TRUE(NativeArgsText({}, text));
  EXPECT_EQ(text, "");
  text = "kept";
  EXPECT_FALSE(NativeArgsText({Num(1), Table({{"x", Num(1)}})}, text));
  EXPECT_EQ(text, "kept");
}

// Every string comes back from the game's side byte for byte, and none of them runs code of its own.
TEST_F(GameLua, HostileStringsAndNumbersStayValues) {
  const std::string strings[] = {
      R"("); broken = true --)",
      R"(\"); broken = true --)",
      "\"\nbroken = true\n--",
      "]]broken = true--[[",
      "]==]broken = true--[==[",
      "--[[ broken = true ]]",
      "'); broken = true; ('",
      std::string("a\0\"); broken = true --", 20),
      "\\",
      "\\\\\"",
      "\\010",
      "\r\n\t\x1b\x7f",
      "caf\xC3\xA9 \xE2\x82\xAC",
      std::string(1000, '"'),
  };
  for (const std::string& s : strings) {
    const std::string result = Call("Echo", {ScriptValue(s)});
    ASSERT_EQ(result.rfind("error", 0), std::string::npos) << result;
    const nlohmann::json answer = nlohmann::json::parse(result);
    ASSERT_TRUE(answer.is_array() && answer.size() == 1) << result;
    EXPECT_EQ(answer[0].get<std::string>(), s);
    EXPECT_FALSE(Broken()) << s;
  }
  // A byte that is no UTF-8 passes unchanged too.
  EXPECT_EQ(Call("Echo", {ScriptValue("\xC3")}), "[\"\xC3\"]");

  const double numbers[] = {0.1, -1.5, 1e308, -1.7976931348623157e308, 5e-324, 123456789012345678.0};
  for (double n : numbers) {
    const nlohmann::json answer = nlohmann::json::parse(Call("Echo", {Num(n)}));
    EXPECT_EQ(answer[0].get<double>(), n);
  }
  EXPECT_EQ(Call("Echo", {Num(kNaN)}), "<refused>");
  EXPECT_EQ(Call("Echo", {Num(kInf)}), "<refused>");
}

TEST_F(GameLua, PreludeEncodesWhatTheFunctionReturned) {
  EXPECT_EQ(Call("Nothing", {}), "[]");
  EXPECT_EQ(Call("Echo", {Num(1), ScriptValue(), ScriptValue("x")}), R"([1,null,"x"])");
  EXPECT_EQ(Call("Echo", {ScriptValue(true), ScriptValue(false)}), "[true,false]");
  EXPECT_EQ(Call("Echo", {ScriptValue(std::string("q\"\\\n\x01", 5))}), R"(["q\u0022\u005c\u000a\u0001"])");
  EXPECT_EQ(Call("Vector", {}), R"([{"x":1.5,"y":-2,"z":3}])");
  EXPECT_EQ(Call("Lost", {}), R"([{"x":null,"y":null,"z":2},"kept"])") << "the answer stays JSON";

  const auto lua = [&](const std::string& body) {
    return Run(std::string(kNativePrelude) + "return __qor_json(" + body + ")");
  };
  EXPECT_EQ(lua("{1, 2, {3}}"), "[[1,2,[3]]]");
  EXPECT_EQ(lua("{a = 'b'}"), R"([{"a":"b"}])");
  EXPECT_EQ(lua("{}"), "[{}]");
  EXPECT_EQ(lua("0/0, 1/0, -1/0"), "[null,null,null]");
  EXPECT_EQ(lua("print, coroutine.create(print)"), "[null,null]");
  EXPECT_EQ(lua("{{{{{{'six'}}}}}}"), "[[[[[[null]]]]]]") << "the sixth level is too deep";
  EXPECT_EQ(lua("{{{{{'five'}}}}}"), R"([[[[[["five"]]]]]])");
  EXPECT_EQ(lua("io.stdout"), "[\"" + Run("return tostring(io.stdout)") + "\"]") << "a user datum without x";
  EXPECT_EQ(lua("{[true] = 1}"), R"([{"true":1}])");

  // A state that has the encoder keeps its first one.
  ASSERT_EQ(Run("__qor_json = function() return 'first' end return ''"), "");
  EXPECT_EQ(Call("Nothing", {}), "first");
}

TEST_F(GameLua, TheChunkNamesWhatIsMissing) {
  const std::string missing = Run(NativeChunk(VehicleExpression(7), NativeLabel("vehicle:7"), "GetSpeed", ""));
  EXPECT_NE(missing.find("vehicle:7: not there (streamed out?)"), std::string::npos) << missing;
  const std::string noFunction = Run(NativeChunk("game.probe", NativeLabel("game.probe"), "Fly", ""));
  EXPECT_NE(noFunction.find("game.probe has no function Fly"), std::string::npos) << noFunction;
}

TEST(NativeCallText, TargetsAndTheirIds) {
  const struct {
    const char* target;
    NativeTargetKind kind;
    uint32_t id;
  } cases[] = {
      {"player", NativeTargetKind::Player, 0},
      {"ped:12", NativeTargetKind::Ped, 12},
      {"ped:", NativeTargetKind::Ped, 0},
      {"ped:  +12abc", NativeTargetKind::Ped, 12},
      {"ped:-1", NativeTargetKind::Ped, 0xFFFFFFFF},
      {"vehicle:7", NativeTargetKind::Vehicle, 7},
      {"vehicle:70000", NativeTargetKind::Vehicle, 70000},
      {"vehicle:99999999999", NativeTargetKind::Vehicle, 2147483647},
      {"vehicle:-99999999999", NativeTargetKind::Vehicle, 0x80000000},
      {"game.hud", NativeTargetKind::Global, 0},
      {"ai.police", NativeTargetKind::Global, 0},
      {"game.hud.x", NativeTargetKind::Unknown, 0},
      {"hud", NativeTargetKind::Unknown, 0},
      {"ai", NativeTargetKind::Unknown, 0},
      {"game.", NativeTargetKind::Unknown, 0},
      {"ai.1x", NativeTargetKind::Unknown, 0},
      {"os.exit", NativeTargetKind::Unknown, 0},
      {"Player", NativeTargetKind::Unknown, 0},
      {"game.hud;os", NativeTargetKind::Unknown, 0},
      {"game.hud:Show()", NativeTargetKind::Unknown, 0},
      {"game.hud\n", NativeTargetKind::Unknown, 0},
      {"game.h\xC3\xBC"
       "d",
       NativeTargetKind::Unknown, 0},
  };
  for (const auto& c : cases) {
    const NativeTarget t = ParseNativeTarget(c.target);
    EXPECT_EQ(t.kind, c.kind) << c.target;
    EXPECT_EQ(t.id, c.id) << c.target;
  }
  EXPECT_EQ(static_cast<uint16_t>(ParseNativeTarget("ped:65537").id), 1) << "cut to 16 bits";
  EXPECT_EQ(ParseNativeTarget("ped: 12x").rest, " 12x") << "kept as given for the error text";
  EXPECT_EQ(VehicleExpression(ParseNativeTarget("vehicle:-1").id),
            R"(game.entitywrapper:GetEntityByName("qor_vehicle_4294967295"))");
  EXPECT_EQ(PedExpression("qor_ped_3"), R"(game.entitywrapper:GetEntityByName("qor_ped_3"))");
}

// Whatever a target holds, its label inside the chunk's single-quoted error texts is inert.
TEST_F(GameLua, LabelsOfHostileTargetsStayText) {
  for (const std::string& target :
       std::vector<std::string>{"ped:1'); broken = true --", "vehicle:2\n broken = true", "vehicle:]]'\"\\",
                                "ped:\xC3\xA9'..(function() broken = true end)()..'"}) {
    const std::string label = NativeLabel(target);
    for (char c : label) EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == ':' || c == '_');
    const std::string result = Run(NativeChunk("nil", label, "F", ""));
    EXPECT_NE(result.find(label + ": not there"), std::string::npos) << result;
    EXPECT_FALSE(Broken()) << target;
  }
}

TEST(NativeCallText, CameraChunks) {
  std::string chunk;
  ASSERT_TRUE(CameraOnPlayerChunk({0, -3.5f, 1}, {0, 0, 1.6f}, 0.5f, chunk));
  EXPECT_EQ(chunk,
            "game.cameramanager:GetPlayerMainCamera(0):LockSetActor(game.game:GetActivePlayer(), "
            "Math:newVector(0, -3.5, 1), Math:newVector(0, 0, 1.6), 0.5)");
  ASSERT_TRUE(CameraOnPlayerChunk({1e-7f, -1e20f, 0.1f}, {}, 0, chunk));
  EXPECT_NE(chunk.find("Math:newVector(1e-07, -1e+20, 0.1)"), std::string::npos) << chunk;
  chunk = "kept";
  for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
    EXPECT_FALSE(CameraOnPlayerChunk({bad, 0, 0}, {}, 0.5f, chunk));
    EXPECT_FALSE(CameraOnPlayerChunk({}, {}, -bad, chunk));
  }
  EXPECT_EQ(chunk, "kept");
}

TEST(RayHitRules, WhoWasHit) {
  const std::vector<RayCandidate> players = {
      {3, {10, 0, 0}}, {0xE000, {20, 0, 0}}, {0xFFFF, {30, 0, 0}}, {1, {40, 0, 0}}, {2, {40.5f, 0, 0}}};
  const std::vector<RayCandidate> cars = {{7, {11, 2.5f, 0}}, {8, {11, 2, 0}}};
  const struct {
    const char* name;
    Vec3 hit;
    const char* kind;
    uint16_t id;
  } cases[] = {
      {"beside the feet", {10.5f, 0, 0}, "player", 3},
      {"at head height", {10, 0.2f, 1.9f}, "player", 3},
      {"too high for the player: the car", {10, 0, 2.0f}, "vehicle", 8},
      {"below the feet: the nearer car", {10, 0, -0.3f}, "vehicle", 8},
      {"exactly 1 m away", {11, 0, 0}, "vehicle", 8},
      {"server character", {20, 0.5f, 0}, "npc", 0xE000},
      {"0xFFFF is no server character", {30, 0, 0}, "player", 0xFFFF},
      {"the nearer of two", {40.3f, 0, 0}, "player", 2},
      {"a tie keeps the lower id", {40.25f, 0, 0}, "player", 1},
      {"car too far up", {11, 2, 2.5f}, "", 0},
      {"car at exactly 3 m", {11, 5.5f, 0}, "", 0},
      {"nothing near", {100, 100, 0}, "", 0},
  };
  for (const auto& c : cases) {
    const RayAttribution a = AttributeRayHit(c.hit, players, cars);
    EXPECT_EQ(a.kind, c.kind) << c.name;
    EXPECT_EQ(a.id, c.id) << c.name;
  }
}

TEST(RayHitRules, TheRayStartsAgainPastWhatItStartsInside) {
  std::vector<float> starts;
  // A body around the ray's start (hit at once up to 0.6 m along) and the ground 10 m along.
  const GameRayCast world = [&](const Vec3& origin, const Vec3& direction, float length) -> std::optional<PhysicsHit> {
    starts.push_back(origin.z);
    const float along = 10 - origin.z;  // the ray goes up the z axis from 0
    EXPECT_FLOAT_EQ(direction.z, 1);
    if (origin.z < 0.6f) return PhysicsHit{origin, {0, 0, -1}, 0.005f};
    if (along > length) return std::nullopt;
    return PhysicsHit{{0, 0, 10}, {0, 0, -1}, along};
  };
  std::optional<PhysicsHit> hit = CastSteppedRay({0, 0, 0}, {0, 0, 12}, world);
  ASSERT_TRUE(hit.has_value());
  EXPECT_FLOAT_EQ(hit->distance, 10) << "from the ray's own start";
  EXPECT_EQ(starts, (std::vector<float>{0, 0.25f, 0.5f, 0.75f}));

  starts.clear();
  EXPECT_FALSE(CastSteppedRay({0, 0, 0}, {0, 0, 8}, world).has_value()) << "the ground is out of reach";
  EXPECT_EQ(starts.size(), 4u);
  starts.clear();
  EXPECT_FALSE(CastSteppedRay({0, 0, 0}, {0, 0, 0.001f}, world).has_value());
  EXPECT_FALSE(CastSteppedRay({0, 0, 0}, {0, 0, std::numeric_limits<float>::quiet_NaN()}, world).has_value());
  EXPECT_TRUE(starts.empty());
  // A script's huge or infinite numbers never reach the game as a ray without a direction or an end.
  const float inf = std::numeric_limits<float>::infinity();
  const float big = std::numeric_limits<float>::max();
  const GameRayCast sane = [&](const Vec3& origin, const Vec3& d, float length) -> std::optional<PhysicsHit> {
    starts.push_back(origin.z);
    EXPECT_TRUE(std::isfinite(length)) << length;
    EXPECT_NEAR(std::sqrt(d.x * d.x + d.y * d.y + d.z * d.z), 1, 1e-5f);
    return std::nullopt;
  };
  for (const auto& [from, to] : std::vector<std::pair<Vec3, Vec3>>{{{0, 0, 0}, {inf, 0, 0}},
                                                                   {{-big, 0, 0}, {big, 0, 0}},
                                                                   {{0, -inf, 0}, {0, 0, 0}},
                                                                   {{inf, 0, 0}, {inf, 0, 0}}})
    EXPECT_FALSE(CastSteppedRay(from, to, sane).has_value());
  EXPECT_TRUE(starts.empty());
  CastSteppedRay({0, 0, 0}, {1e20f, 1e20f, -1e20f}, sane);
  EXPECT_EQ(starts.size(), 1u) << "a long ray is still cast";
  starts.clear();
  // Inside for the first 2 m: no restart at 2 m or later, so no hit.
  const GameRayCast inside = [&](const Vec3& origin, const Vec3&, float) -> std::optional<PhysicsHit> {
    starts.push_back(origin.z);
    return PhysicsHit{origin, {0, 0, 1}, 0};
  };
  EXPECT_FALSE(CastSteppedRay({0, 0, 0}, {0, 0, 50}, inside).has_value());
  EXPECT_EQ(starts.size(), 8u);
  starts.clear();
  EXPECT_FALSE(CastSteppedRay({0, 0, 0}, {0, 0, 0.6f}, inside).has_value()) << "never past the ray's end";
  EXPECT_EQ(starts.size(), 3u);
}

}  // namespace
}  // namespace qor::client
