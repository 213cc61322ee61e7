// The game's script objects in the stand-in's Lua state: tables that record every call in the call log.

#include <cstdint>
#include <cstring>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "standin/game/image/StandinOffsets.h"

namespace qor::standin {

int StandinLuaLog(lua_State* L);
void SetUpNavigation(lua_State* L);  // StandinMapIcons.cpp

// Every method of a recording object logs "object:Method(arguments)" through `log` and returns what `results`
// holds for it (a function is called with the arguments).
const char* RecorderLua() {
  return R"lua(
local function recorder(name, results)
  return setmetatable({}, {__index = function(_, method)
    return function(self, ...)
      local parts = {}
      for i = 1, select('#', ...) do
        local v = select(i, ...)
        parts[#parts + 1] = type(v) == "string" and string.format("%q", v) or tostring(v)
      end
      log(name .. ":" .. method .. "(" .. table.concat(parts, ", ") .. ")")
      local r = results[method]
      if type(r) == "function" then return r(...) end
      return r
    end
  end})
end)lua";
}

namespace {

constexpr const char* kGameObjects = R"lua(
local money = 12345
local player = recorder("player", {
  GetGuid = 7001,
  InventoryGetMoney = function() return money end,
  InventoryRemoveMoney = function(n) money = money - n end,
  InventoryAddMoney = function(n) money = money + n end,
})
game = {
  game = recorder("game.game", {GetActivePlayer = player}),
  traffic = recorder("game.traffic", {}),
  hud = recorder("game.hud", {}),
  gfx = recorder("game.gfx", {}),
  navigation = recorder("game.navigation", {}),
  cameramanager = recorder("game.cameramanager", {}),
  entitywrapper = recorder("game.entitywrapper", {}),
}
ai = {police = recorder("ai.police", {})}
function qor_money() return money end
)lua";

}  // namespace

void SetUpLocalPlayerObjects(lua_State* L);  // StandinLocalPlayer.cpp

void SetUpGameObjects(lua_State* L, uintptr_t base) {
  const std::string chunk = std::string("\nlocal log = ...") + RecorderLua() + kGameObjects;
  if (luaL_loadbufferx(L, chunk.data(), chunk.size(), "=standin", "t") != 0) return;
  lua_pushcfunction(L, &StandinLuaLog);
  lua_pcallk(L, 1, 0, 0, 0, nullptr);
  lua_settop(L, 0);
  // The datastore functions are the game's own, at its addresses, so hooks on them see script calls.
  lua_getglobal(L, "game");
  lua_newtable(L);
  lua_pushcfunction(L, reinterpret_cast<lua_CFunction>(base + kIsVariableExist));
  lua_setfield(L, -2, "IsVariableExist");
  lua_pushcfunction(L, reinterpret_cast<lua_CFunction>(base + kGetVariableType));
  lua_setfield(L, -2, "GetVariableType");
  lua_pushcfunction(L, reinterpret_cast<lua_CFunction>(base + kGetNumber));
  lua_setfield(L, -2, "GetNumber");
  lua_setfield(L, -2, "datastore");
  lua_settop(L, 0);
  SetUpNavigation(L);
  SetUpLocalPlayerObjects(L);
}

}  // namespace qor::standin
