#include "client/scripts/ScriptSandbox.h"

#include <initializer_list>

#include "lauxlib.h"
#include "lualib.h"

namespace qor::client {
namespace {

constexpr char kTextOnlyLoad[] =
    "\n"
    "local rawload = load\n"
    "load = function(chunk, name, mode, ...)\n"
    "    if select(\"#\", ...) > 0 then return rawload(chunk, name, \"t\", ...) end\n"
    "    return rawload(chunk, name, \"t\")\n"
    "end";

void ClearField(lua_State* L, const char* table, const char* field) {
  lua_getglobal(L, table);
  lua_pushnil(L);
  lua_setfield(L, -2, field);
  lua_pop(L, 1);
}

}  // namespace

void OpenSandboxLibraries(lua_State* L) {
  const luaL_Reg libraries[] = {{LUA_GNAME, luaopen_base},       {LUA_STRLIBNAME, luaopen_string},
                                {LUA_TABLIBNAME, luaopen_table}, {LUA_MATHLIBNAME, luaopen_math},
                                {LUA_UTF8LIBNAME, luaopen_utf8}, {LUA_COLIBNAME, luaopen_coroutine},
                                {LUA_OSLIBNAME, luaopen_os}};
  for (const luaL_Reg& library : libraries) {
    luaL_requiref(L, library.name, library.func, 1);
    lua_pop(L, 1);
  }
  for (const char* field : {"execute", "exit", "remove", "rename", "tmpname", "getenv", "setlocale"}) {
    ClearField(L, "os", field);
  }
  ClearField(L, "string", "dump");
  lua_pushnil(L);
  lua_setglobal(L, "dofile");
  lua_pushnil(L);
  lua_setglobal(L, "loadfile");
  if (luaL_loadbufferx(L, kTextOnlyLoad, sizeof kTextOnlyLoad - 1, "=sandbox", "t") == LUA_OK) {
    lua_pcall(L, 0, 0, 0);
  }
  lua_settop(L, 0);
}

}  // namespace qor::client
