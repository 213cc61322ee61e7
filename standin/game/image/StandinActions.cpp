// The stand-in's weapons, fists and animations: characters carry weapons that the game's Lua gives them and take
// only those in hand; they fire through the game's weapon-fire function and strike through its fist-fight-move
// function, both hooked by the client; fights keep them busy a while; animations play for a number of ticks, or
// loop, or are not loaded at all.

#include <cmath>
#include <cstdio>
#include <cstring>

#include "lauxlib.h"
#include "lua.h"
#include "standin/game/image/StandinGame.h"
#include "standin/game/image/StandinOffsets.h"

namespace qor::standin {

int StandinLuaLog(lua_State* L);

namespace {

constexpr int kEmptyHands = 1;
// Weapons from 7 up reach the selection function as weapon + 10.
constexpr int kShiftedFrom = 7;
constexpr int kShift = 10;

std::string Hex(uint32_t v) {
  char text[16];
  std::snprintf(text, sizeof text, "%#x", v);
  return text;
}

std::string Point(const float* p) {
  char text[64];
  std::snprintf(text, sizeof text, "(%.1f, %.1f, %.1f)", p[0], p[1], p[2]);
  return text;
}

uint32_t GameId(uint8_t* character) { return At<uint32_t>(character, entity::kGameId); }
uint8_t* Controller(uint8_t* character) { return At<uint8_t*>(character, character::kController); }
uint8_t* WeaponRecord(uint8_t* character) {
  return At<uint8_t*>(At<uint8_t*>(character, character::kInventory), inventory::kWeaponRecord);
}

uint8_t* FighterOf(void* controllerCall, const char* what) {
  uint8_t* character = Game().EntityOfControllerCall(controllerCall);
  Game().Expect(character != nullptr, what);
  return character;
}

bool SIsCharacterBusy(void* controllerCall) {
  return Game().ActionsFor(FighterOf(controllerCall, "busy check off a controller")).fightingWith != 0;
}

bool SStartFistFight(void* controllerCall, uint32_t targetGameId, int one) {
  uint8_t* fighter = FighterOf(controllerCall, "fist fight off a controller");
  Game().Expect(one == 1, "fist fight arguments");
  uint8_t* target = Game().FindByGameId(targetGameId);
  if (target == nullptr || target == fighter) {
    Game().Log("StartFistFight " + Hex(GameId(fighter)) + " against nobody (" + Hex(targetGameId) + ")");
    return false;
  }
  StandinGame::CharacterActions& a = Game().ActionsFor(fighter);
  a.fightingWith = targetGameId;
  a.fightTicksLeft = Game().options.fightTicks;
  Game().Log("StartFistFight " + Hex(GameId(fighter)) + " against " + Hex(targetGameId));
  return true;
}

// The game's move function hands the character's move record (the character at +0x38, the strength at +0x70) to
// the fist-fight-move function, which the client hooks.
uintptr_t SPlayFistFightMove(void* controllerCall, int move) {
  uint8_t* fighter = FighterOf(controllerCall, "fist-fight move off a controller");
  uint8_t* record = At<uint8_t*>(Controller(fighter), controller::kFightRecord);
  At<uint8_t*>(record, fightRecord::kCharacter) = fighter;
  return reinterpret_cast<uintptr_t (*)(void*, int)>(Game().Base() + kFistFightMoves)(record, move);
}

uintptr_t SFistFightMoves(uint8_t* record, int move) {
  Game().Expect(record != nullptr, "fist-fight move without a record");
  uint8_t* fighter = At<uint8_t*>(record, fightRecord::kCharacter);
  Game().Expect(Game().IsEntity(fighter) && At<uint8_t*>(Controller(fighter), controller::kFightRecord) == record,
                "fist-fight move of no character's move record");
  const float strength = At<float>(record, fightRecord::kValue);
  Game().Expect(std::isfinite(strength), "fist-fight move of no strength");
  StandinGame::CharacterActions& a = Game().ActionsFor(fighter);
  if (a.fightingWith != 0) a.fightTicksLeft = Game().options.fightTicks;
  char text[32];
  std::snprintf(text, sizeof text, "%.2f", strength);
  Game().Log("fist-fight move " + std::to_string(move) + " by " + Hex(GameId(fighter)) + " strength " + text +
             (a.fightingWith != 0 ? " at " + Hex(a.fightingWith) : std::string(" outside a fight")));
  return 1;
}

uintptr_t SSelectWeapon(void* controllerCall, int passed, int) {
  uint8_t* character = Game().EntityOfControllerCall(controllerCall);
  Game().Expect(character != nullptr, "weapon selection off a controller");
  Game().Expect(passed >= 0 && (passed < kShiftedFrom || passed >= kShiftedFrom + kShift),
                "weapon selection of an unshifted weapon from 7 up");
  const int weapon = passed >= kShiftedFrom + kShift ? passed - kShift : passed;
  StandinGame::CharacterActions& a = Game().ActionsFor(character);
  if (weapon != kEmptyHands && a.weapons.count(weapon) == 0) {
    Game().Log("SelectWeapon " + Hex(GameId(character)) + " " + std::to_string(weapon) + " not carried");
    return 0;
  }
  At<uint32_t>(WeaponRecord(character), weaponRecord::kSelectedWeapon) = static_cast<uint32_t>(weapon);
  Game().Log("SelectWeapon " + Hex(GameId(character)) + " " + std::to_string(weapon));
  return 1;
}

uintptr_t SWeaponFire(void* inventory, const float* from, const float* to) {
  uint8_t* character = Game().EntityOfInventory(inventory);
  Game().Expect(character != nullptr, "weapon fire off an inventory");
  Game().Expect(from != nullptr && to != nullptr, "weapon fire without its points");
  for (int i = 0; i < 3; ++i) Game().Expect(std::isfinite(from[i]) && std::isfinite(to[i]), "weapon fire at no point");
  const uint32_t weapon = At<uint32_t>(WeaponRecord(character), weaponRecord::kSelectedWeapon);
  if (weapon <= kEmptyHands) {
    Game().Log("FireWeapon " + Hex(GameId(character)) + " with empty hands");
    return 0;
  }
  Game().Log("FireWeapon " + Hex(GameId(character)) + " weapon " + std::to_string(weapon) + " from " + Point(from) +
             " to " + Point(to));
  return 1;
}

uint8_t* ActorOf(void* behaviour, const char* what) {
  uint8_t* character = Game().EntityOfBehaviour(behaviour);
  Game().Expect(character != nullptr, what);
  return character;
}

uintptr_t SPlayAnimation(void* behaviour, void* handle, const char* name, uint32_t loop, uintptr_t, uintptr_t,
                         float value, float blendIn, float blendOut) {
  uint8_t* character = ActorOf(behaviour, "animation off a behaviour object");
  Game().Expect(handle != nullptr && name != nullptr, "animation arguments");
  Game().Expect(std::isfinite(value), "animation value");
  Game().Expect(std::isfinite(blendIn) && blendIn >= 0 && std::isfinite(blendOut) && blendOut >= 0,
                "animation blend times");
  StandinGame::CharacterActions& a = Game().ActionsFor(character);
  a.animation = name;
  a.loops = loop != 0;
  a.value = value;
  a.ticksLeft = Game().options.animationTicks;
  for (const std::string& missing : Game().options.unloadedAnimations) {
    if (missing == a.animation) a.ticksLeft = 0;
  }
  Game().Log("PlayAnimation " + a.animation + " on " + Hex(GameId(character)) + (a.loops ? " looping" : ""));
  Game().IssueHandle(handle);
  return 1;
}

void SStopAnimation(void* behaviour) {
  uint8_t* character = ActorOf(behaviour, "StopAnimation off a behaviour object");
  Game().ActionsFor(character).animation.clear();
  Game().Log("StopAnimation " + Hex(GameId(character)));
}

bool SIsAnimationDone(void* behaviour) {
  const StandinGame::CharacterActions& a =
      Game().ActionsFor(ActorOf(behaviour, "animation check off a behaviour object"));
  return a.animation.empty() || a.ticksLeft <= 0;
}

// The game's Lua: game.entitywrapper:GetEntityByName gives a character's handle, whose inventory calls reach
// the character's weapons. Every call is logged like the other game objects'.
constexpr const char* kActionObjects = R"lua(
local log, find, have, add, unlimited = ...
local function text(...)
  local parts = {}
  for i = 1, select('#', ...) do
    local v = select(i, ...)
    parts[#parts + 1] = type(v) == "string" and string.format("%q", v) or tostring(v)
  end
  return table.concat(parts, ", ")
end
local inventory = {InventoryHaveWeapon = have, InventoryAddWeapon = add, InventorySetUnlimitedAmmo = unlimited}
local function handle(name, id)
  return setmetatable({}, {__index = function(_, method)
    return function(self, ...)
      log(name .. ":" .. method .. "(" .. text(...) .. ")")
      local f = inventory[method]
      if f then return f(id, ...) end
    end
  end})
end
local wrapper = game.entitywrapper
game.entitywrapper = setmetatable({}, {__index = function(_, method)
  if method ~= "GetEntityByName" then return wrapper[method] end
  return function(self, name)
    log("game.entitywrapper:GetEntityByName(" .. text(name) .. ")")
    local id = find(name)
    if id then return handle(name, id) end
  end
end})
)lua";

uint8_t* CharacterArgument(lua_State* L) { return Game().FindByGameId(static_cast<uint32_t>(luaL_checkinteger(L, 1))); }

int LuaFind(lua_State* L) {
  uint8_t* character = Game().FindNamed(luaL_checkstring(L, 1));
  if (character == nullptr) return 0;
  lua_pushinteger(L, GameId(character));
  return 1;
}

int LuaHave(lua_State* L) {
  uint8_t* character = CharacterArgument(L);
  lua_pushboolean(L, character != nullptr &&
                         Game().ActionsFor(character).weapons.count(static_cast<int>(luaL_checkinteger(L, 2))) != 0);
  return 1;
}

int LuaAdd(lua_State* L) {
  if (uint8_t* character = CharacterArgument(L))
    Game().ActionsFor(character).weapons.insert(static_cast<int>(luaL_checkinteger(L, 2)));
  return 0;
}

int LuaUnlimited(lua_State* L) {
  if (uint8_t* character = CharacterArgument(L)) Game().ActionsFor(character).unlimitedAmmo = lua_toboolean(L, 2);
  return 0;
}

}  // namespace

void SetUpActionObjects(lua_State* L) {
  if (luaL_loadbufferx(L, kActionObjects, std::strlen(kActionObjects), "=standin_actions", "t") != 0) return;
  for (lua_CFunction f : {&StandinLuaLog, &LuaFind, &LuaHave, &LuaAdd, &LuaUnlimited}) lua_pushcfunction(L, f);
  lua_pcallk(L, 5, 0, 0, 0, nullptr);
  lua_settop(L, 0);
}

void StandinGame::BuildActionWorld() {
  PutStub(kWeaponFire, reinterpret_cast<const void*>(&SWeaponFire));
  PutStub(kSelectWeapon, reinterpret_cast<const void*>(&SSelectWeapon));
  PutStub(kIsCharacterBusy, reinterpret_cast<const void*>(&SIsCharacterBusy));
  PutStub(kStartFistFight, reinterpret_cast<const void*>(&SStartFistFight));
  PutStub(kPlayFistFightMove, reinterpret_cast<const void*>(&SPlayFistFightMove));
  PutStub(kFistFightMoves, reinterpret_cast<const void*>(&SFistFightMoves));
  PutStub(kPlayAnimation, reinterpret_cast<const void*>(&SPlayAnimation));
  PutStub(kStopAnimation, reinterpret_cast<const void*>(&SStopAnimation));
  PutStub(kIsAnimationDone, reinterpret_cast<const void*>(&SIsAnimationDone));
}

void StandinGame::AdvanceActions() {
  for (auto& [character, a] : actions) {
    if (!a.animation.empty() && !a.loops && a.ticksLeft > 0) --a.ticksLeft;
    if (a.fightingWith != 0 && --a.fightTicksLeft <= 0) a.fightingWith = 0;
  }
}

StandinGame::CharacterActions& StandinGame::ActionsFor(uint8_t* character) { return actions[character]; }

StandinGame::CharacterActions StandinGame::ActionsOf(uint8_t* character) {
  auto found = actions.find(character);
  return found != actions.end() ? found->second : CharacterActions{};
}

uint8_t* StandinGame::FindByGameId(uint32_t id) {
  std::lock_guard lock(worldLock);
  for (const auto& [entity, parts] : entities)
    if (At<uint32_t>(entity, entity::kGameId) == id) return entity;
  return nullptr;
}

uint8_t* StandinGame::EntityOfInventory(const void* inventory) {
  std::lock_guard lock(worldLock);
  for (const auto& [entity, parts] : entities)
    if (inventory != nullptr && parts.inventory == inventory) return entity;
  return nullptr;
}

void StandinGame::HoldWeapon(uint8_t* character, int weapon) {
  ActionsFor(character).weapons.insert(weapon);
  At<uint32_t>(WeaponRecord(character), weaponRecord::kSelectedWeapon) = static_cast<uint32_t>(weapon);
}

void StandinGame::Fire(uint8_t* character, const float from[3], const float to[3]) {
  using WeaponFire = uintptr_t (*)(void*, const float*, const float*);
  reinterpret_cast<WeaponFire>(image + kWeaponFire)(At<void*>(character, character::kInventory), from, to);
}

void StandinGame::Strike(uint8_t* character, int move, float value) {
  At<float>(At<uint8_t*>(Controller(character), controller::kFightRecord), fightRecord::kValue) = value;
  reinterpret_cast<uintptr_t (*)(void*, int)>(image + kPlayFistFightMove)(
      Controller(character) + controller::kFistFight, move);
}

void StandinGame::PlayerPicksFight() {
  uint8_t* command = Allocate(0x40);
  At<int32_t>(command, command::kReferenceCount) = 1;
  reinterpret_cast<void (*)(void*, int, void*)>(image + kAddCommand)(player, 8, command);
}

}  // namespace qor::standin
