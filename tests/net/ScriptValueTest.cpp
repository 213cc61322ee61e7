#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "client/game/ScriptValueJson.h"
#include "client/game/ScriptValueLua.h"
#include "client/game/ScriptValueWire.h"
#include "lauxlib.h"
#include "lualib.h"
#include "tests/net/fakes/RecordingGame.h"
#include "tests/peers/game_server/GameServerWire.h"

namespace qor {
namespace {

using qor::test::DescribeValues;
namespace w = qor::test::wire;

std::string D(const ScriptValue& v) { return DescribeValues({v}); }

ScriptValue MakeTable(std::vector<std::pair<ScriptValue, ScriptValue>> pairs) {
  return ScriptValue(std::make_shared<ScriptValue::Table>(std::move(pairs)));
}

ScriptValues ReadList(const std::vector<uint8_t>& bytes, bool* ok) {
  ByteReader reader(bytes.data(), bytes.size());
  ScriptValues values = ReadScriptValueList(reader);
  *ok = reader.ok();
  return values;
}

// A table nested `levels` deep on the wire: the outermost at depth 0.
void PutNested(w::Bytes& b, int levels) {
  if (levels == 0) {
    b.U8(0);
    return;
  }
  b.U8(5).U16(1).U8(3).F64(1);
  PutNested(b, levels - 1);
}

TEST(ScriptValueWire, ReadsWhatTheServerWrites) {
  w::Bytes b;
  w::PutValues(b, {w::Nil(), w::Bool(false), w::Bool(true), w::Num(7), w::Text("hi"),
                   w::Table({{w::Text("k"), w::Table({{w::Num(1), w::Bool(true)}})}})});
  bool ok = false;
  const ScriptValues values = ReadList(b.data, &ok);
  ASSERT_TRUE(ok);
  EXPECT_EQ(DescribeValues(values), "[nil,false,true,7,\"hi\",{\"k\"={1=true}}]");
}

TEST(ScriptValueWire, RefusedInput) {
  const auto list = [](std::function<void(w::Bytes&)> fill) {
    w::Bytes b;
    fill(b);
    return b.data;
  };
  w::Bytes deep16, deep17;
  deep16.U8(1);
  PutNested(deep16, 16);
  deep17.U8(1);
  PutNested(deep17, 17);
  const std::vector<std::pair<const char*, std::pair<std::vector<uint8_t>, bool>>> rows = {
      {"33 values",
       {list([](w::Bytes& b) {
          b.U8(33);
          for (int i = 0; i < 33; ++i) b.U8(0);
        }),
        false}},
      {"32 values",
       {list([](w::Bytes& b) {
          b.U8(32);
          for (int i = 0; i < 32; ++i) b.U8(0);
        }),
        true}},
      {"string 16384", {list([](w::Bytes& b) { b.U8(1).U8(4).Str(std::string(16384, 'x')); }), true}},
      {"string 16385", {list([](w::Bytes& b) { b.U8(1).U8(4).Str(std::string(16385, 'x')); }), false}},
      {"tag 6", {list([](w::Bytes& b) { b.U8(1).U8(6); }), false}},
      {"tag 255", {list([](w::Bytes& b) { b.U8(1).U8(255); }), false}},
      {"number short", {list([](w::Bytes& b) { b.U8(1).U8(3).U32(0); }), false}},
      {"4097 pairs", {list([](w::Bytes& b) { b.U8(1).U8(5).U16(4097); }), false}},
      {"pairs missing", {list([](w::Bytes& b) { b.U8(1).U8(5).U16(2).U8(0).U8(0); }), false}},
      {"count missing", {{}, false}},
      {"16 deep", {deep16.data, true}},
      {"17 deep", {deep17.data, false}},
  };
  for (const auto& [name, row] : rows) {
    bool ok = false;
    ReadList(row.first, &ok);
    EXPECT_EQ(ok, row.second) << name;
  }
}

TEST(ScriptValueWire, WriterCutsSoLengthsMatchWhatFollows) {
  auto big = std::make_shared<ScriptValue::Table>();
  big->resize(5000);
  for (int i = 0; i < 5000; ++i) {
    (*big)[i].first.value = double(i);
    (*big)[i].second.value = true;
  }
  ByteWriter writer;
  ScriptValues sent;
  sent.emplace_back(std::string(20000, 's'));
  sent.emplace_back(big);
  sent.emplace_back(7.0);
  ASSERT_TRUE(WriteScriptValueList(writer, sent));
  ByteReader reader(writer.bytes().data(), writer.size());
  const ScriptValues back = ReadScriptValueList(reader);
  ASSERT_TRUE(reader.ok());
  EXPECT_EQ(reader.remaining(), 0u);
  EXPECT_EQ(back[0].AsString().size(), 16384u);
  EXPECT_EQ(back[1].AsTable().size(), 4096u);
  EXPECT_EQ(back[2].AsNumber(), 7.0);
  // Tag 3 and the double's bytes for the number.
  EXPECT_EQ(writer.bytes()[writer.size() - 9], 3);

  ByteWriter refused;
  EXPECT_FALSE(WriteScriptValueList(refused, ScriptValues(256)));
  EXPECT_EQ(refused.size(), 0u);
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
