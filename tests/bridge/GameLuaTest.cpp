#include <string>

#include "client/game/engine/GameLua.h"
#include "lauxlib.h"
#include "lua.h"
#include "tests/bridge/StandinFixture.h"

namespace qor::test {
namespace {

using client::RunGameLua;

class GameLuaTest : public StandinTest {};

TEST_F(GameLuaTest, NoScriptMachineBeforeTheGameMakesOne) {
  MakeGame();
  game->Install([] {});
  std::string error;
  EXPECT_FALSE(RunGameLua("return 1", error));
  EXPECT_EQ(error, "the game's script machine doesn't exist yet");
}

TEST_F(GameLuaTest, OnlyStatesOfTheScriptMachineAreKept) {
  MakeGame();
  game->Install([] {});
  // A state the game makes elsewhere (here: called straight, not from the script machine) is not the one.
  reinterpret_cast<void* (*)(void*, void*, void*, void*)>(standin->Base() + 0x5CEA50)(nullptr, nullptr, nullptr,
                                                                                      nullptr);
  EXPECT_EQ(client::CurrentGameLuaState(), nullptr);
  standin->Boot();
  EXPECT_EQ(client::CurrentGameLuaState(), standin->ScriptState());
}

TEST_F(GameLuaTest, ResultsErrorsAndTheStackHeight) {
  Start();
  lua_State* L = standin->ScriptState();
  std::string error, result = "stale";
  ASSERT_TRUE(RunGameLua("return tostring(game.game:GetActivePlayer():GetGuid())", error, &result)) << error;
  EXPECT_EQ(result, "7001");
  EXPECT_TRUE(standin->LogHas("lua game.game:GetActivePlayer()"));

  EXPECT_TRUE(RunGameLua("local x = 1", error, &result));
  EXPECT_EQ(result, "") << "nothing returned gives an empty result";

  const int top = lua_gettop(L);
  EXPECT_FALSE(RunGameLua("this is not lua", error, &result));
  EXPECT_NE(error.find("qor:1:"), std::string::npos) << error;
  EXPECT_EQ(lua_gettop(L), top);

  EXPECT_FALSE(RunGameLua("error('boom', 0)", error));
  EXPECT_EQ(error, "boom");
  EXPECT_EQ(lua_gettop(L), top);

  EXPECT_FALSE(RunGameLua("error({})", error));
  EXPECT_EQ(error, "unknown Lua error");
}

TEST_F(GameLuaTest, LongResultsAndErrorsComeWholeOrFailAsSuch) {
  Start();
  lua_State* L = standin->ScriptState();
  const int top = lua_gettop(L);
  std::string error, result;
  ASSERT_TRUE(RunGameLua("return string.rep('ab', 40000) .. '\\0end'", error, &result)) << error;
  std::string expected;
  for (int i = 0; i < 40000; ++i) expected += "ab";
  EXPECT_EQ(result, expected + std::string("\0end", 4)) << "the whole text, a zero byte included";

  EXPECT_FALSE(RunGameLua("error(string.rep('e', 70000), 0)", error));
  EXPECT_EQ(error, std::string(70000, 'e'));

  // More than the bridge takes over: a failure, never an empty success.
  result = "stale";
  EXPECT_FALSE(RunGameLua("return string.rep('x', 16 * 1024 * 1024 + 1)", error, &result));
  EXPECT_EQ(error, "the result is too long (16777217 bytes)");
  EXPECT_EQ(lua_gettop(L), top);
}

int Writer(lua_State*, const void* p, size_t size, void* out) {
  static_cast<std::string*>(out)->append(static_cast<const char*>(p), size);
  return 0;
}

TEST_F(GameLuaTest, PrecompiledChunksAreRefused) {
  Start();
  lua_State* other = luaL_newstate();
  ASSERT_EQ(luaL_loadstring(other, "return 1"), 0);
  std::string binary;
  lua_dump(other, &Writer, &binary, 0);
  lua_close(other);
  std::string error;
  EXPECT_FALSE(RunGameLua(binary, error));
  EXPECT_NE(error.find("binary"), std::string::npos) << error;
}

TEST_F(GameLuaTest, DeadStatesArePrunedAndAFaultIsReported) {
  Start();
  std::string error;
  standin->CloseScriptState();
  EXPECT_FALSE(RunGameLua("return 1", error));
  EXPECT_EQ(error, "the game's script machine doesn't exist yet");
  EXPECT_TRUE(client::GameLuaStates().states.empty());

  standin->Boot();                // a new game's state
  standin->PutFaultAt(0x5CB600);  // lua_pcall crashes
  EXPECT_FALSE(RunGameLua("return 1", error));
  EXPECT_EQ(error, "the game crashed running the chunk");
}

}  // namespace
}  // namespace qor::test
