#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "client/scripts/ScriptValueJson.h"
#include "client/scripts/ScriptValueLua.h"
#include "lauxlib.h"
#include "lualib.h"
#include "tests/net/fakes/RecordingGame.h"

namespace qor {
namespace {

using qor::test::DescribeValues;

std::string D(const ScriptValue& v) { return DescribeValues({v}); }

ScriptValue MakeTable(std::vector<std::pair<ScriptValue, ScriptValue>> pairs) {
  return ScriptValue(std::make_shared<ScriptValue::Table>(std::move(pairs)));
}

class Lua : public ::testing::Test {
 protected:
  Lua() : L(luaL_newstate()) { luaL_openlibs(L); }
  ~Lua() override { lua_close(L); }
  // Runs the chunk and converts what it returns.
  ScriptValue Eval(const std::string& chunk, std::string* error = nullptr) {
    EXPECT_EQ(luaL_dostring(L, chunk.c_str()), LUA_OK) << lua_tostring(L, -1);
    ScriptValue value = LuaToScriptValue(L, -1, error);
    lua_settop(L, 0);
    return value;
  }
  lua_State* L;
};

TEST_F(Lua, ToScriptValue) {
  std::string error;
  EXPECT_EQ(D(Eval("return 7", &error)), "[7]");
  EXPECT_TRUE(Eval("return 7").IsNumber());
  EXPECT_EQ(D(Eval("return {10, 20, 30}")), "[{1=10,2=20,3=30}]");
  EXPECT_EQ(D(Eval("return 'a\\0b'")).size(), 7u);
  EXPECT_EQ(D(Eval("return {x = print}", &error)), "[{\"x\"=nil}]");
  EXPECT_EQ(error, "can't send a function");
  error.clear();
  EXPECT_EQ(D(Eval("return coroutine.create(print)", &error)), "[nil]");
  EXPECT_EQ(error, "can't send a thread");
}

TEST_F(Lua, DepthAndSizeLimits) {
  const std::string make = "local t = {} local c = t for i = 2, N do c[1] = {} c = c[1] end return t";
  std::string error;
  ScriptValue sixteen = Eval("local N = 16 " + make, &error);
  EXPECT_EQ(error, "");
  ScriptValue seventeen = Eval("local N = 17 " + make, &error);
  EXPECT_EQ(error, "table nested too deep");
  const ScriptValue* at = &seventeen;
  for (int i = 0; i < 16; ++i) at = &at->AsTable()[0].second;
  EXPECT_TRUE(at->IsNil());

  error.clear();
  ScriptValue big = Eval("local t = {} for i = 1, 5000 do t[i] = i end return t", &error);
  EXPECT_EQ(big.AsTable().size(), 4096u);
  EXPECT_EQ(error, "table too big");
}

TEST_F(Lua, SharedAndCyclicTablesStayWithinOneBudget) {
  std::string error;
  // Each level holds the next one twice: 2^15 visits of the innermost table without a budget.
  ScriptValue shared = Eval("local t = {1} for i = 1, 15 do t = {t, t, t, t} end return t", &error);
  EXPECT_EQ(error, "table too big");
  std::function<size_t(const ScriptValue&)> count = [&](const ScriptValue& v) -> size_t {
    if (!v.IsTable()) return 0;
    size_t n = v.AsTable().size();
    for (const auto& [k, item] : v.AsTable()) n += count(item);
    return n;
  };
  EXPECT_LE(count(shared), kConversionPairBudget);

  error.clear();
  ScriptValue cyclic = Eval("local t = {} t.self = t return t", &error);
  EXPECT_EQ(error, "table nested too deep");

  error.clear();
  Eval("local s = string.rep('x', 1 << 20) local t = {} for i = 1, 64 do t[i] = s end return t", &error);
  EXPECT_EQ(error, "table too big");
}

TEST_F(Lua, ArgumentsAndPush) {
  luaL_dostring(L, "return 'skip', 1, 2, 3");
  EXPECT_EQ(DescribeValues(LuaArgsToScriptValues(L, 1)), "[1,2,3]");
  lua_settop(L, 0);
  for (int i = 0; i < 40; ++i) lua_pushinteger(L, i);
  EXPECT_EQ(LuaArgsToScriptValues(L, 0).size(), 32u);
  lua_settop(L, 0);

  // Received values reach Lua as floats; nil and NaN keys are skipped, later keys win.
  const ScriptValue table = MakeTable({{ScriptValue(), ScriptValue(1.0)},
                                       {ScriptValue(std::nan("")), ScriptValue(2.0)},
                                       {ScriptValue("a"), ScriptValue(3.0)},
                                       {ScriptValue("a"), ScriptValue(4.0)},
                                       {ScriptValue(1.0), ScriptValue(7.0)}});
  const std::vector<int> refs = ScriptValuesToLuaArgs(L, {table, ScriptValue(7.0), ScriptValue()});
  ASSERT_EQ(refs.size(), 3u);
  EXPECT_EQ(refs[2], LUA_REFNIL);
  lua_rawgeti(L, LUA_REGISTRYINDEX, refs[0]);
  lua_setglobal(L, "t");
  lua_rawgeti(L, LUA_REGISTRYINDEX, refs[1]);
  lua_setglobal(L, "n");
  ASSERT_EQ(luaL_dostring(L,
                          "local c = 0 for _ in pairs(t) do c = c + 1 end "
                          "return c, t.a, math.type(n), math.type(t[1])"),
            LUA_OK);
  EXPECT_EQ(lua_tointeger(L, 1), 2);
  EXPECT_EQ(lua_tonumber(L, 2), 4.0);
  EXPECT_STREQ(lua_tostring(L, 3), "float");
  EXPECT_STREQ(lua_tostring(L, 4), "float");
  for (int ref : refs) luaL_unref(L, LUA_REGISTRYINDEX, ref);
}

TEST(ScriptValueJson, ToJson) {
  const auto num = [](double d) { return ScriptValue(d); };
  const std::pair<ScriptValue, std::string> rows[] = {
      {ScriptValue(), "null"},
      {ScriptValue(true), "true"},
      {ScriptValue("ü"), "\"ü\""},
      {MakeTable({}), "{}"},
      {MakeTable({{num(1), num(10)}, {num(2), num(20)}, {num(3), num(30)}}), "[10.0,20.0,30.0]"},
      {MakeTable({{num(2), num(1)}, {num(1), num(2)}}), "{\"1\":2.0,\"2\":1.0}"},
      {MakeTable({{num(1.5), num(1)},
                  {num(1e21), num(2)},
                  {ScriptValue(true), num(3)},
                  {ScriptValue("k"), num(4)},
                  {ScriptValue("k"), num(5)}}),
       "{\"1.5\":1.0,\"1e+21\":2.0,\"k\":5.0}"},
  };
  for (const auto& [value, text] : rows) EXPECT_EQ(ScriptValueToJson(value).dump(), text);
}

TEST(ScriptValueJson, FromJson) {
  const ScriptValue value = JsonToScriptValue(nlohmann::json::parse(R"({"b": 1, "a": [true]})"));
  EXPECT_EQ(D(value), "[{\"a\"={1=true},\"b\"=1}]");
  EXPECT_TRUE(JsonToScriptValue(nlohmann::json::parse("18446744073709551615")).IsNumber());

  std::string deep = "1";
  for (int i = 0; i < 17; ++i) deep = "[" + deep + "]";
  const ScriptValue cut = JsonToScriptValue(nlohmann::json::parse(deep));
  const ScriptValue* at = &cut;
  for (int i = 0; i < 16; ++i) {
    ASSERT_TRUE(at->IsTable()) << i;
    at = &at->AsTable()[0].second;
  }
  EXPECT_TRUE(at->IsNil());
}

}  // namespace
}  // namespace qor
