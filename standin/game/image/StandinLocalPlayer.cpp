// The stand-in's local character as the local player operations meet it: its protection bytes and movement word,
// the weapons of its inventory and the game's weapon switch, the model it wears and the game's format text of
// character model paths, death and revival, the game's kill message, and the player's Lua object, whose
// inventory and model functions act on this world.

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>

#include "lauxlib.h"
#include "lua.h"
#include "standin/game/image/StandinGame.h"
#include "standin/game/image/StandinOffsets.h"

namespace qor::standin {
namespace {

constexpr int32_t kDeathStep = 122;

struct LocalWorld {
  std::set<int> weapons{1};  // the fists are always there
  std::map<int, int> ammo;
  std::string wornPath = "/sds/player/VITPRA.sds";
  std::set<const void*> residentModels;         // the models the player wears: loaded outside the model manager's slots
  std::map<const void*, int32_t> pendingStyle;  // behaviour state: style id accepted, applied by the next call
  uint8_t* gameState = nullptr;
  int32_t deathStep = 0;
};

LocalWorld& World() {
  static LocalWorld world;
  return world;
}

uint8_t* PlayerEntity() { return static_cast<uint8_t*>(Game().Player()); }

uint32_t& WeaponInHand(uint8_t* character) {
  return At<uint32_t>(At<uint8_t*>(At<uint8_t*>(character, character::kInventory), inventory::kWeaponRecord),
                      weaponRecord::kSelectedWeapon);
}

// --- engine functions ---

void SSwitchWeapon(uint8_t* character, int kind, int zero, float value) {
  Game().Expect(character != nullptr && character == PlayerEntity() && kind == 4 && zero == 0 && value == 0.0f,
                "weapon switch arguments");
  const std::set<int>& owned = World().weapons;
  uint32_t& inHand = WeaponInHand(character);
  auto next = owned.upper_bound(static_cast<int>(inHand));
  inHand = static_cast<uint32_t>(next != owned.end() ? *next : *owned.begin());
  Game().Log("SwitchWeapon to " + std::to_string(inHand));
}

void SReviveBegin(uint8_t* character) {
  Game().Expect(Game().IsEntity(character), "revive of no entity");
  World().deathStep = 0;
  Game().Log("ReviveBegin");
}

void SSetCharacterState(uint8_t* character, int a) {
  Game().Expect(Game().IsEntity(character), "character state of no entity");
  Game().Log("SetCharacterState " + std::to_string(a));
}

// The game state's list: one element, whose slot 2 tells the step of the death sequence.
int32_t SStateFirst(void*) { return World().deathStep; }
int32_t SStateSecond(void*) { return 0; }
uintptr_t g_stateElementTable[4];
uint8_t g_stateElement[16];
uint8_t* g_stateList[1];

void* SGameStateGetter() { return World().gameState; }
void SGameStateSet(void* state, int a) {
  Game().Expect(state != nullptr && state == World().gameState && a == 1, "game state arguments");
  if (Game().options.faultingGameStateSet) Game().Fault("game state set (chosen to fault)");
}

bool SSetWalkStyle(void* behaviour, const char* category, const char* style) {
  Game().Expect(Game().EntityOfBehaviour(behaviour) != nullptr && category != nullptr && style != nullptr,
                "walk style arguments");
  static const std::map<std::string, int32_t> known{{"default", 0}, {"drunk", 7}, {"sexy", 9}};
  auto found = known.find(style);
  if (std::string(category) != "common" || found == known.end()) return false;
  World().pendingStyle[At<void*>(behaviour, 0)] = found->second;
  Game().Log(std::string("SetWalkStyle ") + style);
  return true;
}

void SApplyWalkStyle(uint8_t* state, int one, int zero) {
  auto found = World().pendingStyle.find(state);
  Game().Expect(found != World().pendingStyle.end() && one == 1 && zero == 0, "walk style applied without one set");
  At<int32_t>(state, behaviourState::kStyleIndex) = found->second;
  At<int32_t>(state, behaviourState::kWalkStyleIndex) = found->second;
  World().pendingStyle.erase(found);
}

// The kill message's type and attacker, as the game's damage message answers them.
int32_t SKillType(uint8_t* message) { return At<int32_t>(message, killMessage::kDamageKind); }
uint32_t SKillAttacker(uint8_t* message) { return At<uint32_t>(message, killMessage::kAttacker); }

// --- the player's Lua object ---

std::string ModelPath(const std::string& name, std::string& error) {
  const char* format = reinterpret_cast<const char*>(Game().Base() + kModelPathFormat);
  const size_t length = strnlen(format, kModelPathFormatBytes);
  const std::string text(format, length);
  const size_t at = text.find("%s");
  if (length == kModelPathFormatBytes || at == std::string::npos || text.find('%', at + 2) != std::string::npos) {
    error = "the model path format is broken";
    return {};
  }
  return text.substr(0, at) + name + text.substr(at + 2);
}

int LuaHave(lua_State* L) {
  lua_pushboolean(L, World().weapons.count(static_cast<int>(luaL_checkinteger(L, 1))) != 0);
  return 1;
}

int LuaAdd(lua_State* L) {
  const int weapon = static_cast<int>(luaL_checkinteger(L, 1));
  World().weapons.insert(weapon);
  World().ammo[weapon] += static_cast<int>(luaL_checkinteger(L, 2));
  return 0;
}

int LuaAddAmmo(lua_State* L) {
  World().ammo[static_cast<int>(luaL_checkinteger(L, 1))] += static_cast<int>(luaL_checkinteger(L, 2));
  return 0;
}

int LuaRemove(lua_State* L) {
  const int weapon = static_cast<int>(luaL_checkinteger(L, 1));
  if (weapon == 1) return 0;
  World().weapons.erase(weapon);
  World().ammo.erase(weapon);
  if (uint8_t* player = PlayerEntity(); player != nullptr && WeaponInHand(player) == static_cast<uint32_t>(weapon))
    WeaponInHand(player) = 1;
  return 0;
}

int LuaChangeModel(lua_State* L) {
  std::string error;
  const std::string path = ModelPath(luaL_checkstring(L, 1), error);
  if (path.empty()) {
    lua_pushstring(L, error.c_str());
    return lua_error(L);
  }
  const std::vector<std::string>& refused = Game().options.models.refused;
  if (std::find(refused.begin(), refused.end(), path) != refused.end()) {
    lua_pushfstring(L, "model %s can't load", path.c_str());
    return lua_error(L);
  }
  World().wornPath = path;
  Game().Log("ChangePlayerModel " + path);
  return 0;
}

// game.game and the player forward every call to the recording objects and act on the ones this world knows.
constexpr const char* kLocalPlayerObjects = R"lua(
local log, world = ...
local function args(...)
  local parts = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    parts[#parts + 1] = type(v) == "string" and string.format("%q", v) or tostring(v)
  end
  return table.concat(parts, ", ")
end
local function acting(name, old, own)
  return setmetatable({}, {__index = function(_, method)
    local f = own[method]
    if f then
      return function(self, ...)
        log(name .. ":" .. method .. "(" .. args(...) .. ")")
        return f(...)
      end
    end
    return function(self, ...) return old[method](old, ...) end
  end})
end
local playerOwn = {
  InventoryHaveWeapon = world.have,
  InventoryAddWeapon = world.add,
  InventoryAddAmmo = world.add_ammo,
  InventoryRemoveWeapon = world.remove,
}
local oldGame = game.game
local players = {}
local gameObject = acting("game.game", oldGame, {ChangePlayerModel = world.change_model})
getmetatable(gameObject).__index = (function(index)
  return function(t, method)
    if method ~= "GetActivePlayer" then return index(t, method) end
    return function(self)
      local p = oldGame:GetActivePlayer()
      players[p] = players[p] or acting("player", p, playerOwn)
      return players[p]
    end
  end
end)(getmetatable(gameObject).__index)
game.game = gameObject
)lua";

}  // namespace

int StandinLuaLog(lua_State* L);

void SetUpLocalPlayerObjects(lua_State* L);
void SetUpLocalPlayerObjects(lua_State* L) {
  if (luaL_loadbufferx(L, kLocalPlayerObjects, std::strlen(kLocalPlayerObjects), "=standin_local", "t") != 0) {
    lua_settop(L, 0);
    return;
  }
  lua_pushcfunction(L, &StandinLuaLog);
  const luaL_Reg functions[] = {{"have", &LuaHave},
                                {"add", &LuaAdd},
                                {"add_ammo", &LuaAddAmmo},
                                {"remove", &LuaRemove},
                                {"change_model", &LuaChangeModel},
                                {nullptr, nullptr}};
  luaL_newlib(L, functions);
  lua_pcallk(L, 2, 0, 0, 0, nullptr);
  lua_settop(L, 0);
}

bool IsStandinKillMessage(const uint8_t* message) {
  return message != nullptr && At<uintptr_t>(const_cast<uint8_t*>(message), 0) == Game().Base() + kKillMessageVtable;
}

// The game's damage with its kill message: checked field by field, then the character dies of a fall.
uintptr_t StandinKill(uint8_t* character, uint8_t* message) {
  const uint32_t id = At<uint32_t>(character, entity::kGameId);
  const auto u32 = [message](size_t at) { return At<uint32_t>(message, at); };
  const auto f32 = [message](size_t at) { return At<float>(message, at); };
  Game().Expect(u32(0x08) == 1 && u32(killMessage::kAttacker) == id && u32(0x10) == id && u32(0x14) == 0x50001 &&
                    u32(0x18) == ~0u && u32(0x1C) == 1 && f32(0x34) == -1.0f && f32(0x48) == 1.0f && u32(0x4C) == id &&
                    u32(killMessage::kDamageKind) == 21,
                "kill message fields");
  for (size_t at : {0x2C, 0x30, 0x38, 0x3C, 0x40, 0x44})
    Game().Expect(u32(at) == 0, "kill message: a field that should be zero");
  for (size_t at = 0x54; at < 0x100; at += 4) Game().Expect(u32(at) == 0, "kill message: its tail should be zero");
  float p[3];
  StandinGame::Position(character, p);
  Game().Expect(f32(killMessage::kPosition) == p[0] && f32(killMessage::kPosition + 4) == p[1] &&
                    f32(killMessage::kPosition + 8) == p[2],
                "kill message: not where it stands");
  At<float>(character, character::kHealth) = 0;
  At<uint8_t>(character, character::kDead) = 1;
  if (character == PlayerEntity()) World().deathStep = kDeathStep;
  Game().Log("DoDamage kill (fall)");
  return 1;
}

bool IsResidentModel(const void* model) { return World().residentModels.count(model) != 0; }

// The player's look: a model object made from a model the game keeps loaded for the player.
void StandinGame::DressPlayer(uint8_t* entity) {
  uint8_t* model = Allocate(0x40);
  uint8_t* modelObject = Allocate(0x80);
  if (model == nullptr || modelObject == nullptr) return;
  World().residentModels.insert(model);
  At<uint8_t*>(modelObject, modelObject::kSource) = model;
  At<uint8_t*>(entity, entity::kModelObject) = modelObject;
  At<uint8_t>(entity, character::kInvincible) = 0;
  At<uint8_t>(entity, character::kProtection) = 1;              // the game's own protection while it sets the player up
  At<uint32_t>(entity, character::kMovementPermission) = 0x16;  // the limited bits 2 and 4 are allowed
}

void StandinGame::BuildLocalPlayerWorld() {
  World() = LocalWorld{};
  char* format = reinterpret_cast<char*>(image + kModelPathFormat);
  std::memset(format, 0, kModelPathFormatBytes);
  std::strcpy(format, "/sds/player/%s.sds");
  uintptr_t* killTable = reinterpret_cast<uintptr_t*>(image + kKillMessageVtable);
  for (int i = 0; i < 24; ++i) killTable[i] = 0;
  killTable[9] = reinterpret_cast<uintptr_t>(&SKillType);
  killTable[17] = reinterpret_cast<uintptr_t>(&SKillAttacker);

  g_stateElementTable[1] = reinterpret_cast<uintptr_t>(&SStateSecond);
  g_stateElementTable[2] = reinterpret_cast<uintptr_t>(&SStateFirst);
  At<uintptr_t*>(g_stateElement, 0) = g_stateElementTable;
  g_stateList[0] = g_stateElement;
  World().gameState = Allocate(0x160);
  At<uint8_t**>(World().gameState, gameState::kListBegin) = g_stateList;
  At<uint8_t**>(World().gameState, gameState::kListEnd) = g_stateList + 1;

  PutStub(kSwitchWeapon, reinterpret_cast<const void*>(&SSwitchWeapon));
  PutStub(kReviveBegin, reinterpret_cast<const void*>(&SReviveBegin));
  PutStub(kSetCharacterState, reinterpret_cast<const void*>(&SSetCharacterState));
  PutStub(kGameStateGetter, reinterpret_cast<const void*>(&SGameStateGetter));
  PutStub(kGameStateSet, reinterpret_cast<const void*>(&SGameStateSet));
  PutStub(kSetWalkStyle, reinterpret_cast<const void*>(&SSetWalkStyle));
  PutStub(kApplyWalkStyle, reinterpret_cast<const void*>(&SApplyWalkStyle));
}

std::string StandinGame::PlayerModelPath() { return World().wornPath; }

std::set<int> StandinGame::PlayerWeapons() { return World().weapons; }

}  // namespace qor::standin
