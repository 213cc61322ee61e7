// The game's script objects that reach into the world, in the stand-in's Lua state: vectors
// (`Math:newVector`), entities found by their game name (`game.entitywrapper`) and the main camera
// (`game.cameramanager`). They replace the recording objects of the same names and log what they are asked.

#include <cstring>
#include <string>

#include "lauxlib.h"
#include "lua.h"
#include "standin/game/image/StandinGame.h"
#include "standin/game/image/StandinOffsets.h"

namespace qor::standin {

int StandinLuaLog(lua_State* L);

namespace {

constexpr const char* kVector = "standin.vector";

// The game's names are known by their 64-bit FNV-1a hash.
uint64_t NameHash(const char* name) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (; *name != 0; ++name) {
    hash ^= static_cast<unsigned char>(*name);
    hash *= 0x100000001b3ull;
  }
  return hash;
}

int VectorIndex(lua_State* L) {
  const float* v = static_cast<const float*>(luaL_checkudata(L, 1, kVector));
  size_t n = 0;
  const char* key = lua_tolstring(L, 2, &n);
  if (key != nullptr && n == 1 && key[0] >= 'x' && key[0] <= 'z') {
    lua_pushnumber(L, v[key[0] - 'x']);
    return 1;
  }
  return 0;
}

int VectorText(lua_State* L) {
  const float* v = static_cast<const float*>(luaL_checkudata(L, 1, kVector));
  lua_pushfstring(L, "Vector(%f, %f, %f)", static_cast<double>(v[0]), static_cast<double>(v[1]),
                  static_cast<double>(v[2]));
  return 1;
}

void PushVector(lua_State* L, const float xyz[3]) {
  auto* v = static_cast<float*>(lua_newuserdatauv(L, 3 * sizeof(float), 0));
  std::memcpy(v, xyz, 3 * sizeof(float));
  luaL_setmetatable(L, kVector);
}

// Math:newVector(x, y, z)
int NewVector(lua_State* L) {
  luaL_checktype(L, 1, LUA_TTABLE);
  const float xyz[3] = {static_cast<float>(luaL_checknumber(L, 2)), static_cast<float>(luaL_checknumber(L, 3)),
                        static_cast<float>(luaL_checknumber(L, 4))};
  PushVector(L, xyz);
  return 1;
}

void ReadVector(lua_State* L, int index, float out[3]) {
  const float* v = static_cast<const float*>(luaL_checkudata(L, index, kVector));
  std::memcpy(out, v, 3 * sizeof(float));
}

// Characters and cars in the entity table whose name hash is that of the name.
int FindEntity(lua_State* L) {
  const uint64_t hash = NameHash(luaL_checkstring(L, 1));
  uint8_t* record = At<uint8_t*>(reinterpret_cast<void*>(Game().Base()), kEntityTable);
  for (auto** group = At<uint8_t**>(record, entityTable::kGroupsBegin);
       group < At<uint8_t**>(record, entityTable::kGroupsEnd); ++group) {
    for (uint8_t* e = At<uint8_t*>(*group, group::kEntriesBegin); e < At<uint8_t*>(*group, group::kEntriesEnd);
         e += group::kEntryBytes) {
      uint8_t* entity = At<uint8_t*>(e, group::kEntryEntity);
      if (At<uint64_t>(entity, entity::kNameHash) == hash && Game().IsEntity(entity)) {
        lua_pushlightuserdata(L, entity);
        return 1;
      }
    }
  }
  return 0;
}

uint8_t* CheckEntity(lua_State* L) {
  auto* entity = static_cast<uint8_t*>(lua_touserdata(L, 1));
  if (!Game().IsEntity(entity)) luaL_error(L, "not an entity");
  return entity;
}

int EntityHealth(lua_State* L) {
  lua_pushnumber(L, At<float>(CheckEntity(L), character::kHealth));
  return 1;
}

int EntityPosition(lua_State* L) {
  float p[3];
  StandinGame::Position(CheckEntity(L), p);
  PushVector(L, p);
  return 1;
}

int CameraLock(lua_State* L) {
  float offset[3], target[3];
  ReadVector(L, 1, offset);
  ReadVector(L, 2, target);
  const lua_Number time = luaL_checknumber(L, 3);
  if (!Game().LockCameraOnPlayer(offset, target))
    return luaL_error(L, "LockSetActor: no player, or nothing to look at");
  Game().Log("camera on the player over " + std::to_string(static_cast<int>(time * 1000)) + " ms");
  return 0;
}

int CameraUnlock(lua_State*) {
  Game().UnlockCamera();
  return 0;
}

constexpr const char* kEntityObjects = R"lua(
local log, find, health, position, lock, unlock = ...
local function check(ok, what) if not ok then error(what, 3) end end

-- Entity objects: what the game's script objects of characters and cars offer here. Others may add methods;
-- the weapons' calls go to the handle that the wrapper set up before this one gives for the same name.
local previous = game.entitywrapper
local handed = {InventoryHaveWeapon = true, InventoryAddWeapon = true, InventorySetUnlimitedAmmo = true}
StandinEntity = {}
local entityMeta = {__index = function(self, method)
  local own = StandinEntity[method]
  if own ~= nil then return own end
  local inner = rawget(self, 'inner')
  if handed[method] and inner ~= nil then
    return function(_, ...) return inner[method](inner, ...) end
  end
end}
function StandinEntity:GetName() return self.name end
function StandinEntity:GetHealth()
  log(self.name .. ":GetHealth()")
  return health(self.entity)
end
function StandinEntity:GetPos()
  log(self.name .. ":GetPos()")
  return position(self.entity)
end

local wrapper = {}
function wrapper:GetEntityByName(name)
  check(self == wrapper and type(name) == 'string', 'GetEntityByName(name) on game.entitywrapper')
  -- The earlier wrapper logs the call.
  local inner = previous:GetEntityByName(name)
  local e = find(name)
  if e == nil then return nil end
  return setmetatable({entity = e, name = name, inner = inner}, entityMeta)
end
game.entitywrapper = wrapper

local camera = {}
function camera:LockSetActor(actor, offset, target, time)
  check(self == camera and actor == game.game:GetActivePlayer(), 'LockSetActor(player, ...) on the main camera')
  lock(offset, target, time)
end
function camera:Unlock(flag)
  check(self == camera and type(flag) == 'boolean', 'Unlock(boolean) on the main camera')
  log('camera unlocked')
  unlock()
end
local manager = {}
function manager:GetPlayerMainCamera(index)
  check(self == manager and index == 0, 'GetPlayerMainCamera(0) on game.cameramanager')
  return camera
end
game.cameramanager = manager
)lua";

}  // namespace

void SetUpEntityObjects(lua_State* L) {
  if (luaL_newmetatable(L, kVector) != 0) {
    lua_pushcfunction(L, &VectorIndex);
    lua_setfield(L, -2, "__index");
    lua_pushcfunction(L, &VectorText);
    lua_setfield(L, -2, "__tostring");
  }
  lua_pop(L, 1);
  lua_newtable(L);
  lua_pushcfunction(L, &NewVector);
  lua_setfield(L, -2, "newVector");
  lua_setglobal(L, "Math");

  if (luaL_loadbufferx(L, kEntityObjects, std::strlen(kEntityObjects), "=standin", "t") != 0) {
    Game().Log(std::string("stand-in entity objects failed: ") + lua_tostring(L, -1));
    lua_settop(L, 0);
    return;
  }
  for (lua_CFunction f : {&StandinLuaLog, &FindEntity, &EntityHealth, &EntityPosition, &CameraLock, &CameraUnlock})
    lua_pushcfunction(L, f);
  if (lua_pcallk(L, 6, 0, 0, 0, nullptr) != 0)
    Game().Log(std::string("stand-in entity objects failed: ") + lua_tostring(L, -1));
  lua_settop(L, 0);
}

}  // namespace qor::standin
