// The game's navigation in the stand-in's Lua: it records icon registrations as the game's map would hold them,
// hands out position handles and refuses calls the game would not take.

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "lauxlib.h"
#include "lua.h"
#include "standin/game/image/StandinGame.h"

namespace qor::standin {

int StandinLuaLog(lua_State* L);

namespace {

constexpr const char* kNavigation = R"lua(
local log = ...
local icons = {}
local handles = 0
local nav = {}
local function record(method, ...)
  local parts = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    parts[#parts + 1] = type(v) == "string" and string.format("%q", v) or tostring(v)
  end
  log("game.navigation:" .. method .. "(" .. table.concat(parts, ", ") .. ")")
end
local function check(ok, what)
  if not ok then error("navigation: " .. what, 3) end
end
local function checkLook(self, icon, style, tag, flag)
  check(self == nav, "called without the navigation object")
  check(math.type(icon) == "integer" and icon >= 0 and icon <= 255, "icon is no byte")
  check(math.type(style) == "integer" and style >= 0 and style <= 255, "style is no byte")
  check(tag == "0" and flag == false, "unknown trailing arguments")
end
function nav:RegisterIconPos(x, y, icon, style, tag, flag)
  record("RegisterIconPos", x, y, icon, style, tag, flag)
  checkLook(self, icon, style, tag, flag)
  check(type(x) == "number" and type(y) == "number" and x == x and y == y, "position is no number")
  handles = handles + 1
  icons["pos " .. handles] = string.format("position %d at (%.2f, %.2f) icon %d style %d", handles, x, y, icon, style)
  return handles
end
function nav:RegisterIconEntity(name, icon, style, tag, flag)
  record("RegisterIconEntity", name, icon, style, tag, flag)
  checkLook(self, icon, style, tag, flag)
  check(type(name) == "string" and name ~= "", "no entity name")
  check(icons["entity " .. name] == nil, name .. " has an icon already")
  icons["entity " .. name] = string.format("entity %s icon %d style %d", name, icon, style)
end
function nav:UnregisterIconPos(handle)
  record("UnregisterIconPos", handle)
  check(self == nav, "called without the navigation object")
  check(icons["pos " .. tostring(handle)] ~= nil, "no position icon " .. tostring(handle))
  icons["pos " .. tostring(handle)] = nil
end
function nav:UnregisterIconEntity(name)
  record("UnregisterIconEntity", name)
  check(self == nav, "called without the navigation object")
  check(icons["entity " .. tostring(name)] ~= nil, "no icon on " .. tostring(name))
  icons["entity " .. name] = nil
end
game.navigation = nav
function qor_map_icons()
  local out = {}
  for _, line in pairs(icons) do out[#out + 1] = line end
  table.sort(out)
  return table.concat(out, "\n")
end
)lua";

}  // namespace

void SetUpNavigation(lua_State* L);
void SetUpNavigation(lua_State* L) {
  if (luaL_loadbufferx(L, kNavigation, std::strlen(kNavigation), "=standin", "t") != 0) return;
  lua_pushcfunction(L, &StandinLuaLog);
  lua_pcallk(L, 1, 0, 0, 0, nullptr);
  lua_settop(L, 0);
}

std::vector<std::string> StandinGame::MapIcons() {
  std::vector<std::string> lines;
  lua_State* L = ScriptState();
  if (L == nullptr) return lines;
  const int top = lua_gettop(L);
  lua_getglobal(L, "qor_map_icons");
  if (lua_pcallk(L, 0, 1, 0, 0, nullptr) == 0) {
    std::string text = lua_tostring(L, -1) != nullptr ? lua_tostring(L, -1) : "";
    for (size_t at = 0; !text.empty() && at <= text.size();) {
      const size_t end = std::min(text.find('\n', at), text.size());
      lines.push_back(text.substr(at, end - at));
      at = end + 1;
    }
  }
  lua_settop(L, top);
  return lines;
}

}  // namespace qor::standin
