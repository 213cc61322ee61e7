#include "client/scripts/LuaBinding.h"

#include <algorithm>
#include <cmath>

namespace qor::client {
namespace {

int TracebackHandler(lua_State* L) {
  const char* message = lua_type(L, 1) == LUA_TSTRING ? lua_tostring(L, 1) : nullptr;
  luaL_traceback(L, L, message != nullptr ? message : "An unknown error has triggered the default error handler", 1);
  return 1;
}

[[noreturn]] void TypeError(lua_State* L, int index, const char* expected) {
  luaL_typeerror(L, index, expected);
  __builtin_unreachable();  // luaL_typeerror raises
}

}  // namespace

lua_State* MainThread(lua_State* L) {
  lua_rawgeti(L, LUA_REGISTRYINDEX, LUA_RIDX_MAINTHREAD);
  lua_State* main = lua_tothread(L, -1);
  lua_pop(L, 1);
  return main;
}

LuaRef LuaRef::FromTop(lua_State* L) {
  lua_State* main = MainThread(L);
  const int reference = luaL_ref(L, LUA_REGISTRYINDEX);
  LuaRef ref;
  ref.ref_ = std::make_shared<Ref>(main, reference);
  return ref;
}

void LuaRef::Push(lua_State* L) const {
  if (ref_ == nullptr) {
    lua_pushnil(L);
  } else {
    lua_rawgeti(L, LUA_REGISTRYINDEX, ref_->ref);
  }
}

void PushTracebackHandler(lua_State* L) { lua_pushcfunction(L, TracebackHandler); }

Handler MakeHandler(lua_State* L, int index) {
  Handler handler;
  lua_pushvalue(L, index);
  handler.fn = LuaRef::FromTop(L);
  PushTracebackHandler(L);
  handler.errorHandler = LuaRef::FromTop(L);
  return handler;
}

std::string ProtectedCall(lua_State* L, int nargs, const LuaRef& errorHandler) {
  const int base = lua_gettop(L) - nargs;  // the function's slot
  errorHandler.Push(L);
  lua_insert(L, base);
  const int status = lua_pcall(L, nargs, 0, base);
  std::string error;
  if (status != LUA_OK && status != LUA_YIELD) {
    const char* text = lua_tostring(L, -1);
    error = text != nullptr ? text : "?";
    lua_pop(L, 1);
  }
  lua_remove(L, base);
  return error;
}

std::string LoadTextChunk(lua_State* L, std::string_view text, const std::string& chunkName) {
  if (luaL_loadbufferx(L, text.data(), text.size(), chunkName.c_str(), "t") == LUA_OK) return {};
  std::string error = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "?";
  lua_pop(L, 1);
  return error;
}

std::string_view CheckString(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TSTRING) TypeError(L, index, "string");
  size_t size = 0;
  const char* text = lua_tolstring(L, index, &size);
  return {text, size};
}

double CheckNumber(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TNUMBER) TypeError(L, index, "number");
  return static_cast<double>(lua_tonumber(L, index));
}

std::optional<lua_Integer> ToWholeNumber(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TNUMBER) return std::nullopt;
  int isWhole = 0;
  const lua_Integer value = lua_tointegerx(L, index, &isWhole);  // a float only when exact and in range
  if (isWhole == 0) return std::nullopt;
  return value;
}

lua_Integer CheckWholeNumber(lua_State* L, int index) {
  const std::optional<lua_Integer> value = ToWholeNumber(L, index);
  if (!value) TypeError(L, index, "whole number");
  return *value;
}

uint16_t CheckWholeId(lua_State* L, int index) {
  const lua_Integer value = CheckWholeNumber(L, index);
  if (value < 0 || value > 0xFFFF) return static_cast<uint16_t>(luaL_argerror(L, index, "id out of range"));
  return static_cast<uint16_t>(value);
}

std::optional<uint16_t> CheckRoundedId(lua_State* L, int index) {
  const lua_Integer value = CheckRoundedInteger(L, index);
  if (value < 0 || value > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(value);
}

int64_t TruncateClamped(double number, int64_t low, int64_t high) {
  if (std::isnan(number)) number = 0;
  if (number <= static_cast<double>(low)) return low;
  if (number >= static_cast<double>(high)) return high;
  return std::clamp(static_cast<int64_t>(number), low, high);
}

lua_Integer CheckRoundedInteger(lua_State* L, int index) {
  if (lua_isinteger(L, index)) return lua_tointeger(L, index);
  const double number = CheckNumber(L, index);
  const double rounded = std::round(number);
  if (!(rounded >= -9.2e18 && rounded <= 9.2e18)) return luaL_error(L, "bad argument #%d (number out of range)", index);
  return static_cast<lua_Integer>(rounded);
}

void CheckFunction(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TFUNCTION) TypeError(L, index, "function");
}

bool CheckBoolean(lua_State* L, int index) {
  if (lua_type(L, index) != LUA_TBOOLEAN) TypeError(L, index, "boolean");
  return lua_toboolean(L, index) != 0;
}

void SetFunction(lua_State* L, const char* name, lua_CFunction fn, void* context) {
  lua_pushlightuserdata(L, context);
  lua_pushcclosure(L, fn, 1);
  lua_setfield(L, -2, name);
}

}  // namespace qor::client
