#include "client/scripts/ScriptValueLua.h"

#include <cmath>

#include "lauxlib.h"

namespace qor {
namespace {

struct Conversion {
  std::string* error;
  std::string* overLimit = nullptr;
  size_t pairsLeft = kConversionPairBudget;
  size_t bytesLeft = kConversionByteBudget;

  void Fail(const std::string& text) {
    if (error != nullptr && error->empty()) *error = text;
  }
  void FailLimit(const char* text) {
    Fail(text);
    if (overLimit != nullptr && overLimit->empty()) *overLimit = text;
  }
};

ScriptValue Convert(lua_State* L, int index, Conversion& conversion, int depth);

ScriptValue ConvertTable(lua_State* L, int index, Conversion& conversion, int depth) {
  if (depth >= kMaxTableDepth) {
    conversion.FailLimit("table nested too deep");
    return {};
  }
  // Room for the key, the value and one nested level's own pair.
  luaL_checkstack(L, 4, "table too deep to send");
  auto table = std::make_shared<ScriptValue::Table>();
  lua_pushnil(L);
  while (lua_next(L, index) != 0) {
    if (table->size() >= kMaxTablePairs || conversion.pairsLeft == 0) {
      conversion.FailLimit("table too big");
      lua_pop(L, 2);
      break;
    }
    --conversion.pairsLeft;
    const int top = lua_gettop(L);
    ScriptValue item = Convert(L, top, conversion, depth + 1);
    ScriptValue key = Convert(L, top - 1, conversion, depth + 1);
    table->emplace_back(std::move(key), std::move(item));
    lua_pop(L, 1);
  }
  return ScriptValue(std::move(table));
}

ScriptValue Convert(lua_State* L, int index, Conversion& conversion, int depth) {
  index = lua_absindex(L, index);
  switch (lua_type(L, index)) {
    case LUA_TNIL:
    case LUA_TNONE:
      return {};
    case LUA_TBOOLEAN:
      return ScriptValue(lua_toboolean(L, index) != 0);
    case LUA_TNUMBER:
      return ScriptValue(static_cast<double>(lua_tonumber(L, index)));
    case LUA_TSTRING: {
      size_t length = 0;
      const char* bytes = lua_tolstring(L, index, &length);
      if (depth > 0) {
        // Strings inside tables count towards the conversion's budget: a shared string costs per visit.
        if (length > conversion.bytesLeft) {
          conversion.FailLimit("table too big");
          return {};
        }
        conversion.bytesLeft -= length;
      }
      return ScriptValue(std::string(bytes, length));
    }
    case LUA_TTABLE:
      return ConvertTable(L, index, conversion, depth);
    default: {
      conversion.Fail(std::string("can't send a ") + luaL_typename(L, index));
      return {};
    }
  }
}

void Push(lua_State* L, const ScriptValue& value) {
  luaL_checkstack(L, 3, "not enough stack to pass a value");
  switch (value.index()) {
    case 1:
      lua_pushboolean(L, value.AsBool() ? 1 : 0);
      return;
    case 2:
      lua_pushnumber(L, static_cast<lua_Number>(value.AsNumber()));
      return;
    case 3:
      lua_pushlstring(L, value.AsString().data(), value.AsString().size());
      return;
    case 4: {
      const ScriptValue::TablePtr& table = value.TableRef();
      lua_createtable(L, 0, table == nullptr ? 0 : static_cast<int>(table->size()));
      if (table == nullptr) return;
      for (const auto& [key, item] : *table) {
        if (key.IsNil() || (key.IsNumber() && std::isnan(key.AsNumber()))) continue;
        Push(L, key);
        Push(L, item);
        lua_rawset(L, -3);
      }
      return;
    }
    default:
      lua_pushnil(L);
      return;
  }
}

}  // namespace

ScriptValue LuaToScriptValue(lua_State* L, int index, std::string* error, int depth) {
  Conversion conversion{error};
  return Convert(L, index, conversion, depth);
}

ScriptValues LuaArgsToScriptValues(lua_State* L, int skip, std::string* overLimit) {
  ScriptValues values;
  Conversion conversion{nullptr, overLimit};
  const int top = lua_gettop(L);
  for (int index = skip + 1; index <= top && values.size() < kMaxScriptValues; ++index) {
    values.push_back(Convert(L, index, conversion, 0));
  }
  return values;
}

void PushScriptValueOnStack(lua_State* L, const ScriptValue& value) { Push(L, value); }

int PushScriptValue(lua_State* L, const ScriptValue& value) {
  if (value.IsNil()) return LUA_REFNIL;
  Push(L, value);
  return luaL_ref(L, LUA_REGISTRYINDEX);
}

std::vector<int> ScriptValuesToLuaArgs(lua_State* L, const ScriptValues& values) {
  std::vector<int> refs;
  refs.reserve(values.size());
  for (const ScriptValue& value : values) refs.push_back(PushScriptValue(L, value));
  return refs;
}

}  // namespace qor
