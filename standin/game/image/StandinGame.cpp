#include "standin/game/image/StandinGame.h"
#include "standin/game/image/StandinOffsets.h"

#include <windows.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>

#include "lauxlib.h"
#include "lua.h"
#include "lualib.h"
#include "standin/game/image/StandinWorldView.h"

namespace qor::standin {
namespace {

// Offsets of the supported build that the stand-in serves; the bridge has its own copy of them.
constexpr uintptr_t kArena = 0x2000000;
constexpr size_t kArenaSize = 0x1000000;
constexpr size_t kEntitySize = 0x1000;
constexpr size_t kGroupEntries = 1024;  // entities of one type the entity table holds
constexpr float kFullHealth = 720.0f;
// A handle's first word is no address: code that takes it for the handle's slot faults on it.
constexpr uintptr_t kHandleTag = 0x8A00000000000000ull;

// The game functions that the bridge hooks: real code starts there, so the hook engine relocates what it meets
// in the game, not a jump stub.
constexpr uintptr_t kHookedOffsets[] = {
    kCreateEntity,   kPlayerUpdate,       kGameOver,     kHealthRegeneration, kAddCommand,      kModelOfWrapper,
    kTrafficLights,  kPhysicsRay,         kWeaponFire,   kSdsSlotConfig,      kSeatMoves,       kPlayAnimation,
    kStopAnimation,  kItemsInHands,       kHandsEmptied, kSetWalkStyle,       kPedWeaponChoice, kPedWeaponChoice2,
    kFistFightMoves, kHumanDoDamage,      kDoDamage,     kStartGame,          kIsVariableExist, kGetVariableType,
    kGetNumber,      kModuleRegistration, kLuaNewState};

StandinGame* g_current = nullptr;

std::string NameOf(uint8_t* entity) { return std::string(reinterpret_cast<const char*>(entity + block::kName)); }

// --- stand-in engine functions (the game's calling convention is the platform's) ---

uint8_t g_events[0x200];
uintptr_t g_eventRecordTable[64];
uint8_t g_eventRecord[16];
uintptr_t g_managerTable[16];
uint8_t g_manager[16];

void* SCreateEntity(int type, void*, void*, void*) {
  Game().Expect(type > 0 && type < 0x100, "CreateEntity of no entity type");
  return Game().CreateEntityImpl(type);
}
void SPlayerUpdate(void*) {}
uintptr_t SNothing() { return 0; }

void SActivateEntity(uint8_t* entity) {
  Game().Expect(Game().IsEntity(entity), "ActivateEntity of no entity");
  At<uint32_t>(entity, entity::kFlags) |= kEntityActive;
  Game().Log("ActivateEntity " + NameOf(entity));
}
void SDeactivateEntity(uint8_t* entity) {
  Game().Expect(Game().IsEntity(entity), "DeactivateEntity of no entity");
  At<uint32_t>(entity, entity::kFlags) &= ~kEntityActive;
  Game().Log("DeactivateEntity " + NameOf(entity));
}
void SDestroyEntity(uint8_t* entity) {
  Game().Expect(Game().IsEntity(entity), "DestroyEntity of no entity");
  Game().Log("DestroyEntity " + NameOf(entity));
  Game().DestroyEntityImpl(entity);
}
void* SWrapperLookup(void* registry, const char* name) {
  Game().Expect(registry == At<void*>(reinterpret_cast<void*>(Game().Base()), kWrapperRegistry) && name != nullptr,
                "wrapper lookup off the wrapper registry");
  uint8_t* entity = Game().FindHuman(name);
  return entity != nullptr ? entity + block::kWrapper : nullptr;  // the wrapper lives inside the entity block
}

uint8_t g_screen[64];
void* SScreenGetter() { return g_screen; }
void SScreenFade(void* screen, uintptr_t* handle, float seconds, bool flag) {
  Game().Expect(screen == g_screen, "FadeScreen off the screen object");
  Game().Expect(handle != nullptr && std::isfinite(seconds) && seconds >= 0, "FadeScreen arguments");
  Game().Log("FadeScreen " + std::to_string(seconds).substr(0, 3) + (flag ? " in" : " out"));
  Game().IssueHandle(handle);
}
void SReleaseHandle(const uintptr_t* slot) {
  Game().Expect(Game().ReleaseHandleIn(slot), "ReleaseHandle of a slot without a live handle");
}
void SDatastoreSet(void* datastore, const char* name, float value) {
  Game().Expect(datastore == At<void*>(reinterpret_cast<void*>(Game().Base()), kDatastore) && name != nullptr,
                "datastore number off the datastore");
  Game().SetDatastore(name, value);
}

// The game's allocator hands out memory as it finds it.
void* SAllocate(size_t size) {
  Game().Expect(size > 0 && size < 0x100000, "allocation size");
  void* p = ::operator new(size);
  std::memset(p, kPoison, size);
  return p;
}
void SBuildNewGameEvent(int* event, int a, int b) {
  Game().Expect(event != nullptr, "game event build without an event");
  event[0] = a;
  event[1] = b;
}
void SPostEvent(void* record, int* event) {
  Game().Expect(record == g_eventRecord && event != nullptr, "game event posted off the event record");
  Game().eventsPosted++;
  Game().lastEventA = event[0];
  Game().lastEventB = event[1];
  Game().Log("new game event " + std::to_string(event[0]) + " " + std::to_string(event[1]));
}
void* SEventsGetter() { return g_events; }

void SRegisterModule(void* manager, int id, int kind, void* module, void (*callback)(), float, int, int) {
  Game().Expect(manager == g_manager && module != nullptr && callback != nullptr, "module registration arguments");
  Game().AddModuleTick(callback);
  Game().Log("module " + std::to_string(id) + " kind " + std::to_string(kind) + " registered");
}
void* SModuleManagerGetter() { return g_manager; }
void SModuleRegistration(void*) {}

// A damage message: its type and attacker's game id through virtual slots 9 and 17.
int32_t SMessageType(uint8_t* message) { return At<int32_t>(message, message::kType); }
uint32_t SMessageAttacker(uint8_t* message) { return At<uint32_t>(message, message::kAttacker); }
uintptr_t g_messageTable[24];

uintptr_t SDoDamage(uint8_t* character, uint8_t* message) {
  Game().Expect(Game().IsEntity(character), "DoDamage of no entity");
  if (IsStandinKillMessage(message)) return StandinKill(character, message);
  Game().Expect(message != nullptr && At<uintptr_t*>(message, 0) == g_messageTable, "DoDamage without a message");
  float& health = At<float>(character, character::kHealth);
  health -= At<float>(message, message::kAmount);
  if (health <= 0) {
    health = 0;
    At<uint8_t>(character, character::kDead) = 1;
  }
  Game().Log("DoDamage " + std::to_string(static_cast<int>(At<float>(message, message::kAmount))));
  return 1;
}

// C_Human2::DoDamage: the same message and the same effect on the character as DoDamage.
uintptr_t SHumanDoDamage(uint8_t* character, uint8_t* message) {
  Game().Expect(Game().IsEntity(character), "C_Human2::DoDamage of no entity");
  Game().Expect(message != nullptr && At<uintptr_t*>(message, 0) == g_messageTable,
                "C_Human2::DoDamage without a message");
  float& health = At<float>(character, character::kHealth);
  health -= At<float>(message, message::kAmount);
  if (health <= 0) {
    health = 0;
    At<uint8_t>(character, character::kDead) = 1;
  }
  Game().Log("C_Human2::DoDamage " + std::to_string(static_cast<int>(At<float>(message, message::kAmount))));
  return 1;
}

uintptr_t SGameOver(void*, float, int flag, uintptr_t) {
  Game().Log("game over flag " + std::to_string(flag));
  return 0;
}

int SStartGame(void*, int type, int b, int c, const char* text, int value) {
  Game().StartGameImpl(type, b, c, text, value);
  return 1;
}

// The game fills its SDS slot configuration: groups of 16-byte slot entries {u16 ?, u16 max, u16 type}.
void SSdsSlotConfig(uint8_t* config) {
  uint8_t* group = At<uint8_t*>(config, sds::kBegin);
  uint8_t* entries = At<uint8_t*>(group, sds::kBegin);
  const uint16_t table[][2] = {{9, 48}, {8, 64}, {9, 200}, {5, 16}};
  for (int i = 0; i < 4; ++i) {
    At<uint16_t>(entries + i * 16, sds::kEntryMaximum) = table[i][1];
    At<uint16_t>(entries + i * 16, sds::kEntrySlotType) = table[i][0];
  }
}

void* SLuaNewState(void*, void*, void*, void*) { return Game().MakeLuaState(); }
int SLuaPCall(lua_State* L, int nargs, int nresults, int errfunc) {
  return lua_pcallk(L, nargs, nresults, errfunc, 0, nullptr);
}

int SDatastoreQuery(lua_State* L, const char* what) {
  const char* name = lua_tolstring(L, 2, nullptr);
  Game().Log(std::string("datastore ") + what + " " + (name != nullptr ? name : "?"));
  lua_pushboolean(L, 1);
  return 1;
}
int SIsVariableExist(lua_State* L) { return SDatastoreQuery(L, "IsVariableExist"); }
int SGetVariableType(lua_State* L) { return SDatastoreQuery(L, "GetVariableType"); }
int SGetNumber(lua_State* L) {
  const char* name = lua_tolstring(L, 2, nullptr);
  Game().Log(std::string("datastore GetNumber ") + (name != nullptr ? name : "?"));
  lua_pushnumber(L, name != nullptr ? Game().DatastoreNumber(name) : 0);
  return 1;
}

void SEntitySetPosition(uint8_t* entity, const float* v) {
  Game().Expect(Game().IsEntity(entity) && v != nullptr, "SetPosition arguments");
  Game().SetEntityPosition(entity, v[0], v[1], v[2]);
}
void SEntitySetDirection(uint8_t* entity, const float* v) {
  Game().Expect(Game().IsEntity(entity) && v != nullptr, "SetDirection arguments");
  Game().FaceEntity(entity, v);
}
void SEntitySetRotation(uint8_t* entity, const float* q) {
  Game().Expect(Game().IsEntity(entity) && q != nullptr, "SetRotation arguments");
  Game().TurnEntity(entity, q);
}
void SEntityInit(uint8_t* entity, void*) { Game().Expect(Game().IsEntity(entity), "entity set-up of no entity"); }
uint8_t* g_names = nullptr;
void SNameRegistrySet(void* registry, uint8_t* entity, uint64_t oldHash, uint64_t) {
  Game().Expect(registry == g_names && Game().IsEntity(entity), "name registry arguments");
  Game().Expect(oldHash == At<uint64_t>(entity, entity::kNameHash), "name registry told a wrong old name");
}

struct FunctionAt {
  uintptr_t offset;
  const void* function;
};

}  // namespace

int StandinLuaLog(lua_State* L);
int StandinLuaLog(lua_State* L) {
  const char* line = lua_tolstring(L, 1, nullptr);
  Game().Log(std::string("lua ") + (line != nullptr ? line : ""));
  return 0;
}

void SetUpGameObjects(lua_State* L, uintptr_t base);  // StandinLua.cpp
void SetUpActionObjects(lua_State* L);                // StandinActions.cpp
void SetUpEntityObjects(lua_State* L);                // StandinEntityLua.cpp
void SetUpCarObjects(lua_State* L);                   // StandinCars.cpp

StandinGame::StandinGame(uint8_t* imageMemory, StandinOptions opts) : options(opts), image(imageMemory) {
  g_current = this;
  if (options.writeHeaders) {
    std::memset(image, 0, 0x1000);
    image[0] = 'M';
    image[1] = 'Z';
    At<uint32_t>(image, kNtHeadersOffset) = 0x80;
    std::memcpy(image + 0x80, "PE\0\0", 4);
  }
  // The NT headers' time stamp says which build this is.
  uint8_t* stamp = image + At<uint32_t>(image, kNtHeadersOffset) + kNtTimestamp;
  DWORD old = 0;
  VirtualProtect(stamp, 4, PAGE_READWRITE, &old);
  At<uint32_t>(stamp, 0) = kPeTimestamp;
  VirtualProtect(stamp, 4, old, &old);
  BuildData();
}

StandinGame::~StandinGame() {
  if (g_current == this) g_current = nullptr;
}

StandinGame* StandinGame::Current() { return g_current; }

uint8_t* StandinGame::Allocate(size_t size) {
  size = (size + 15) & ~size_t{15};
  if (arenaUsed + size > kArenaSize) return nullptr;
  uint8_t* p = image + kArena + arenaUsed;
  arenaUsed += size;
  std::memset(p, kPoison, size);
  return p;
}

void StandinGame::Expect(bool ok, const char* what) {
  if (!ok) Fault(what);
}

void StandinGame::Fault(const char* what) {
  {
    std::lock_guard lock(worldLock);
    ++faults;
  }
  Log(std::string("fault: ") + what);
  RaiseException(EXCEPTION_ACCESS_VIOLATION, 0, 0, nullptr);
  std::abort();  // not reached: nothing continues an access violation
}

void StandinGame::Report(const std::string& what) {
  {
    std::lock_guard lock(worldLock);
    ++faults;
  }
  Log("fault: " + what);
}

int StandinGame::Faults() {
  std::lock_guard lock(worldLock);
  return faults;
}

bool StandinGame::IsEntity(const void* p) {
  std::lock_guard lock(worldLock);
  return entities.count(static_cast<uint8_t*>(const_cast<void*>(p))) != 0;
}

uint8_t* StandinGame::EntityOfBehaviour(const void* behaviour) {
  std::lock_guard lock(worldLock);
  for (const auto& [entity, parts] : entities)
    if (behaviour != nullptr && parts.behaviour == behaviour) return entity;
  return nullptr;
}

uint8_t* StandinGame::EntityOfControllerCall(const void* controllerPlus70) {
  std::lock_guard lock(worldLock);
  for (const auto& [entity, parts] : entities)
    if (parts.controller != nullptr && parts.controller + controller::kFistFight == controllerPlus70) return entity;
  return nullptr;
}

void StandinGame::IssueHandle(void* slot) {
  uintptr_t words[2];
  {
    std::lock_guard lock(worldLock);
    words[0] = kHandleTag + ++handlesIssued;
    words[1] = reinterpret_cast<uintptr_t>(image) + handlesIssued;
    liveHandles.insert({words[0], words[1]});
  }
  std::memcpy(slot, words, sizeof words);
  Log("handle " + std::to_string(words[0] - kHandleTag) + " issued");
}

bool StandinGame::ReleaseHandleIn(const void* slot) {
  uintptr_t words[2];
  std::memcpy(words, slot, sizeof words);
  {
    std::lock_guard lock(worldLock);
    if (liveHandles.erase({words[0], words[1]}) == 0) return false;
  }
  Log("ReleaseHandle " + std::to_string(words[0] - kHandleTag));
  return true;
}

uintptr_t StandinGame::Damage(uint8_t* character, float amount, int32_t type, uint32_t attackerGameId) {
  uint8_t* message = Allocate(0x20);
  At<uintptr_t*>(message, 0) = g_messageTable;
  At<float>(message, message::kAmount) = amount;
  At<int32_t>(message, message::kType) = type;
  At<uint32_t>(message, message::kAttacker) = attackerGameId;
  return reinterpret_cast<uintptr_t (*)(void*, void*)>(image + kDoDamage)(character, message);
}

uintptr_t StandinGame::HumanDamage(uint8_t* character, float amount, int32_t type, uint32_t attackerGameId) {
  uint8_t* message = Allocate(0x20);
  At<uintptr_t*>(message, 0) = g_messageTable;
  At<float>(message, message::kAmount) = amount;
  At<int32_t>(message, message::kType) = type;
  At<uint32_t>(message, message::kAttacker) = attackerGameId;
  return reinterpret_cast<uintptr_t (*)(void*, void*)>(image + kHumanDoDamage)(character, message);
}

void StandinGame::PutStub(uintptr_t offset, const void* destination) {
  for (size_t i = 0; i < std::size(kHookedOffsets); ++i) {
    if (kHookedOffsets[i] == offset) return PutFunction(offset, destination, i % 2 == 1);
  }
  uint8_t* p = image + offset;
  const uint8_t head[6] = {0xFF, 0x25, 0, 0, 0, 0};
  std::memcpy(p, head, 6);
  const uintptr_t d = reinterpret_cast<uintptr_t>(destination);
  std::memcpy(p + 6, &d, 8);
}

// A compiled function's start: stack frame, register saves, a RIP-relative load (of where the stand-in's
// implementation is) and, in every second one, a short conditional jump first; it leaves the stack as it found
// it and goes on to the implementation with every argument in place.
void StandinGame::PutFunction(uintptr_t offset, const void* destination, bool conditionalFirst) {
  static constexpr uint8_t kFramed[] = {
      0x48, 0x8B, 0x05, 0,    0, 0, 0,  // mov rax, [rip + d]
      0x55,                             // push rbp
      0x48, 0x89, 0xE5,                 // mov rbp, rsp
      0x53,                             // push rbx
      0x48, 0x83, 0xEC, 0x20,           // sub rsp, 0x20
      0x48, 0x83, 0xC4, 0x20,           // add rsp, 0x20
      0x5B,                             // pop rbx
      0x5D,                             // pop rbp
      0xFF, 0xE0,                       // jmp rax
  };
  static constexpr uint8_t kBranching[] = {
      0x31, 0xC0,                          // xor eax, eax
      0x74, 0x04,                          // je short +4 (always taken)
      0xCC, 0xCC, 0xCC, 0xCC,              // never run
      0x48, 0x89, 0x5C, 0x24, 0x08,        // mov [rsp + 8], rbx
      0x57,                                // push rdi
      0x48, 0x83, 0xEC, 0x20,              // sub rsp, 0x20
      0x48, 0x8B, 0x05, 0,    0,    0, 0,  // mov rax, [rip + d]
      0x48, 0x83, 0xC4, 0x20,              // add rsp, 0x20
      0x5F,                                // pop rdi
      0x48, 0x8B, 0x5C, 0x24, 0x08,        // mov rbx, [rsp + 8]
      0xFF, 0xE0,                          // jmp rax
  };
  const uint8_t* code = conditionalFirst ? kBranching : kFramed;
  const size_t length = conditionalFirst ? sizeof kBranching : sizeof kFramed;
  const size_t load = conditionalFirst ? 18 : 0;  // where the RIP-relative load starts
  const size_t data = (length + 7) & ~size_t{7};
  uint8_t* p = image + offset;
  std::memcpy(p, code, length);
  std::memset(p + length, 0xCC, data - length);
  const int32_t d = static_cast<int32_t>(data - (load + 7));
  std::memcpy(p + load + 3, &d, 4);
  const uintptr_t target = reinterpret_cast<uintptr_t>(destination);
  std::memcpy(p + data, &target, 8);
}

void StandinGame::PutFaultAt(uintptr_t offset) {
  // mov rax, [0]; ret — long enough to be hooked, faults when run.
  const uint8_t code[] = {0x48, 0x8B, 0x04, 0x25, 0, 0, 0, 0, 0xC3};
  std::memcpy(image + offset, code, sizeof code);
}

void StandinGame::BuildData() {
  const FunctionAt functions[] = {
      {kCreateEntity, reinterpret_cast<const void*>(&SCreateEntity)},
      {kPlayerUpdate, reinterpret_cast<const void*>(&SPlayerUpdate)},
      {kActivateEntity, reinterpret_cast<const void*>(&SActivateEntity)},
      {kDeactivateEntity, reinterpret_cast<const void*>(&SDeactivateEntity)},
      {kDestroyEntity, reinterpret_cast<const void*>(&SDestroyEntity)},
      {kWrapperLookup, reinterpret_cast<const void*>(&SWrapperLookup)},
      {kScreenGetter, reinterpret_cast<const void*>(&SScreenGetter)},
      {kScreenFade, reinterpret_cast<const void*>(&SScreenFade)},
      {kReleaseHandle, reinterpret_cast<const void*>(&SReleaseHandle)},
      {kDatastoreSetNumber, reinterpret_cast<const void*>(&SDatastoreSet)},
      {kGameAllocate, reinterpret_cast<const void*>(&SAllocate)},
      {kNewGameEventBuild, reinterpret_cast<const void*>(&SBuildNewGameEvent)},
      {kGameEventsGetter, reinterpret_cast<const void*>(&SEventsGetter)},
      {kModuleManagerGetter, reinterpret_cast<const void*>(&SModuleManagerGetter)},
      {kModuleRegistration, reinterpret_cast<const void*>(&SModuleRegistration)},
      {kStartGame, reinterpret_cast<const void*>(&SStartGame)},
      {kGameOver, reinterpret_cast<const void*>(&SGameOver)},
      {kDoDamage, reinterpret_cast<const void*>(&SDoDamage)},
      {kHumanDoDamage, reinterpret_cast<const void*>(&SHumanDoDamage)},
      {kSdsSlotConfig, reinterpret_cast<const void*>(&SSdsSlotConfig)},
      {kLuaNewState, reinterpret_cast<const void*>(&SLuaNewState)},
      {kLuaGetTop, reinterpret_cast<const void*>(&lua_gettop)},
      {kLuaLoadBuffer, reinterpret_cast<const void*>(&luaL_loadbufferx)},
      {kLuaPCall, reinterpret_cast<const void*>(&SLuaPCall)},
      {kLuaSetTop, reinterpret_cast<const void*>(&lua_settop)},
      {kLuaToLString, reinterpret_cast<const void*>(&lua_tolstring)},
      {kIsVariableExist, reinterpret_cast<const void*>(&SIsVariableExist)},
      {kGetVariableType, reinterpret_cast<const void*>(&SGetVariableType)},
      {kGetNumber, reinterpret_cast<const void*>(&SGetNumber)},
  };
  // The other hooked functions do nothing here but must be real code.
  const uintptr_t quiet[] = {
      kHealthRegeneration, kAddCommand,       kModelOfWrapper, kTrafficLights,         kPhysicsRay,     kWeaponFire,
      kSeatMoves,          kPlayAnimation,    kStopAnimation,  kItemsInHands,          kHandsEmptied,   kSetWalkStyle,
      kPedWeaponChoice,    kPedWeaponChoice2, kFistFightMoves, kClearCharacterActions, kIsCharacterBusy};
  for (uintptr_t offset : quiet) PutStub(offset, reinterpret_cast<const void*>(&SNothing));
  for (const FunctionAt& f : functions) PutStub(f.offset, f.function);

  // The script machine's call of lua_newstate, so that its return address is exe+0xA2B918.
  {
    uint8_t* p = image + kScriptMachineCall;
    const uint8_t sub[] = {0x48, 0x83, 0xEC, 0x28};
    std::memcpy(p, sub, 4);
    p[4] = 0xE8;
    const int32_t rel = static_cast<int32_t>(kLuaNewState - (kScriptMachineCall + 9));
    std::memcpy(p + 5, &rel, 4);
    const uint8_t tail[] = {0x48, 0x83, 0xC4, 0x28, 0xC3};
    std::memcpy(p + 9, tail, 5);
  }

  // Virtual tables: the player's at its fixed place, the others in the arena.
  uintptr_t* playerTable = reinterpret_cast<uintptr_t*>(image + kPlayerVtable);
  uintptr_t* humanTable = reinterpret_cast<uintptr_t*>(Allocate(64 * 8));
  for (int i = 0; i < 64; ++i) {
    playerTable[i] = humanTable[i] = reinterpret_cast<uintptr_t>(&SNothing);
  }
  for (uintptr_t* table : {playerTable, humanTable}) {
    table[3] = reinterpret_cast<uintptr_t>(&SEntityInit);
    table[32] = reinterpret_cast<uintptr_t>(&SEntitySetPosition);
    table[33] = reinterpret_cast<uintptr_t>(&SEntitySetDirection);
    table[34] = reinterpret_cast<uintptr_t>(&SEntitySetRotation);
  }
  At<uintptr_t>(image, kHumanTableHolder) = reinterpret_cast<uintptr_t>(humanTable);

  // Entity table: record {?, groups begin, groups end} with a human group and a car group.
  uint8_t* record = Allocate(0x20);
  uint8_t** groups = reinterpret_cast<uint8_t**>(Allocate(2 * 8));
  humanGroup = Allocate(0x80);
  carGroup = Allocate(0x80);
  for (auto [group, type] : {std::pair{humanGroup, 14u}, std::pair{carGroup, 18u}}) {
    At<uint32_t>(group, group::kType) = type;
    uint8_t* valueRecord = Allocate(0x20);
    At<uintptr_t>(valueRecord, group::kValue) = type * 0x100;
    At<uint8_t*>(group, group::kValueRecord) = valueRecord;
    uint8_t* entries = Allocate(kGroupEntries * 16);
    At<uint8_t*>(group, group::kEntriesBegin) = entries;
    At<uint8_t*>(group, group::kEntriesEnd) = entries;
  }
  groups[0] = humanGroup;
  groups[1] = carGroup;
  At<uint8_t**>(record, entityTable::kGroupsBegin) = groups;
  At<uint8_t**>(record, entityTable::kGroupsEnd) = groups + 2;
  At<uint8_t*>(image, kEntityTable) = record;

  At<uint8_t*>(image, kWrapperRegistry) = Allocate(0x40);
  for (auto& slot : g_messageTable) slot = reinterpret_cast<uintptr_t>(&SNothing);
  g_messageTable[9] = reinterpret_cast<uintptr_t>(&SMessageType);
  g_messageTable[17] = reinterpret_cast<uintptr_t>(&SMessageAttacker);

  uint8_t* names = Allocate(0x40);
  g_names = names;
  uintptr_t* nameTable = reinterpret_cast<uintptr_t*>(Allocate(8 * 8));
  for (int i = 0; i < 8; ++i) nameTable[i] = reinterpret_cast<uintptr_t>(&SNothing);
  nameTable[3] = reinterpret_cast<uintptr_t>(&SNameRegistrySet);
  At<uintptr_t*>(names, 0) = nameTable;
  At<uint8_t*>(image, kNameRegistry) = names;
  At<uint8_t*>(image, kDatastore) = Allocate(0x40);

  // Game events: the record at +0x130 posts through its slot 41; the module manager registers through slot 7.
  for (auto& slot : g_eventRecordTable) slot = reinterpret_cast<uintptr_t>(&SNothing);
  g_eventRecordTable[41] = reinterpret_cast<uintptr_t>(&SPostEvent);
  At<uintptr_t*>(g_eventRecord, 0) = g_eventRecordTable;
  At<uint8_t*>(g_events, gameEvents::kRecord) = g_eventRecord;
  for (auto& slot : g_managerTable) slot = reinterpret_cast<uintptr_t>(&SNothing);
  g_managerTable[7] = reinterpret_cast<uintptr_t>(&SRegisterModule);
  At<uintptr_t*>(g_manager, 0) = g_managerTable;

  // SDS slot configuration: one 56-byte group of four 16-byte entries.
  sdsConfig = Allocate(0x20);
  uint8_t* sdsGroup = Allocate(56);
  uint8_t* sdsEntries = Allocate(4 * 16);
  At<uint8_t*>(sdsGroup, sds::kBegin) = sdsEntries;
  At<uint8_t*>(sdsGroup, sds::kEnd) = sdsEntries + 4 * 16;
  At<uint8_t*>(sdsConfig, sds::kBegin) = sdsGroup;
  At<uint8_t*>(sdsConfig, sds::kEnd) = sdsGroup + 56;
  // The game's own values until start-up reads its configuration again (through the hooked function).
  SSdsSlotConfig(sdsConfig);

  BuildCharacterWorld();
  BuildCamera();
  BuildLocalPlayerWorld();
  BuildActionWorld();
  BuildPhysics();
  BuildCarWorld();
  BuildPropWorld();
}

void StandinGame::Boot() {
  reinterpret_cast<void (*)(uint8_t*)>(image + kSdsSlotConfig)(sdsConfig);
  reinterpret_cast<void (*)(void*)>(image + kModuleRegistration)(nullptr);
  reinterpret_cast<void* (*)(void*, void*, void*, void*)>(image + kScriptMachineCall)(nullptr, nullptr, nullptr,
                                                                                      nullptr);
}

void StandinGame::StartNewGame() {
  reinterpret_cast<int (*)(void*, int, int, int, const char*, int)>(image + kStartGame)(nullptr, 0, 1, 0, "", 0);
}

void StandinGame::LogicTick() {
  CheckSeats();
  AdvanceCharacterWorld();
  AdvanceActions();
  AdvanceCars();
  if (freeRide) {
    ++freeRideTicks;
    if (freeRideTicks == options.loadingTicks && player != nullptr) SetEntityPosition(player, -1500.f, 300.f, 2.f);
    if (options.joeActivatesAfter >= 0 && freeRideTicks == options.loadingTicks + options.joeActivatesAfter) {
      if (uint8_t* joe = FindHuman("Joe")) {
        At<uint32_t>(joe, entity::kFlags) |= kEntityActive;
        Log("free ride script activates Joe");
      }
    }
  }
  if (eventsPosted > 0 && player == nullptr) StartNewGame();
  CastOwnRays();
  const std::vector<void (*)()> ticks = moduleTicks;
  for (auto tick : ticks) tick();
  reinterpret_cast<void (*)(void*)>(image + kPlayerUpdate)(player);
  FollowPlayer();
}

void* StandinGame::CreateEntityImpl(int type) {
  if (type == 14 && Humans() >= options.humans) {
    Log("CreateEntity 14 refused: " + std::to_string(options.humans) + " characters live");
    return nullptr;
  }
  uint8_t* entity = NewEntity(static_cast<uint32_t>(type), type == 16 ? "player" : "");
  if (entity != nullptr && type == 18) MakeCar(entity);
  if (entity != nullptr && type == 16) {
    At<uintptr_t>(entity, 0) = Base() + kPlayerVtable;
    player = entity;
    DressPlayer(entity);
  }
  if (entity != nullptr && type == 20) PropMade(entity);
  return entity;
}

int StandinGame::Humans() {
  std::lock_guard lock(worldLock);
  int count = 0;
  for (const auto& [entity, parts] : entities) count += parts.type == 14;
  return count;
}

void StandinGame::DestroyEntityImpl(uint8_t* entity) {
  ForgetPropImpl(entity);
  CarDestroyed(entity);
  EndEntity(entity);
}

// The game frees what it destroys or deletes: the entity is no entity any more, so that any later call on it
// faults. Its model object goes back, and a character's or a car's memory is handed out again. The game takes
// nobody out of a car here, nor out of the seats of a car that ends.
void StandinGame::EndEntity(uint8_t* entity) {
  At<uint32_t>(entity, entity::kFlags) = 0;
  EntityParts parts;
  {
    std::lock_guard lock(worldLock);
    auto found = entities.find(entity);
    if (found == entities.end()) return;
    parts = found->second;
    entities.erase(found);
  }
  if (uint8_t* model = At<uint8_t*>(entity, entity::kModelObject); modelObjects.erase(model) != 0)
    freeModelObjects.push_back(model);
  commands.erase(entity);
  actions.erase(entity);
  ForgetWalkingEntry(entity);
  std::erase_if(humans, [entity](const Human& h) { return h.entity == entity; });
  LeaveEntityTable(entity);
  if (parts.type == 14 || parts.type == 18) freed[parts.type].emplace_back(entity, parts);
}

bool StandinGame::LeaveEntityTable(uint8_t* entity) {
  uint8_t* record = At<uint8_t*>(image, kEntityTable);
  for (uint8_t** g = At<uint8_t**>(record, entityTable::kGroupsBegin);
       g < At<uint8_t**>(record, entityTable::kGroupsEnd); ++g) {
    uint8_t*& end = At<uint8_t*>(*g, group::kEntriesEnd);
    for (uint8_t* e = At<uint8_t*>(*g, group::kEntriesBegin); e < end; e += group::kEntryBytes) {
      if (At<uint8_t*>(e, group::kEntryEntity) != entity) continue;
      end -= group::kEntryBytes;
      std::memcpy(e, end, group::kEntryBytes);
      return true;
    }
  }
  return false;
}

uint8_t* StandinGame::NewEntity(uint32_t type, const std::string& name) {
  uint8_t* group = type == 14 ? humanGroup : type == 18 ? carGroup : nullptr;
  if (group != nullptr && At<uint8_t*>(group, group::kEntriesEnd) - At<uint8_t*>(group, group::kEntriesBegin) >=
                              ptrdiff_t{kGroupEntries * group::kEntryBytes})
    return nullptr;
  uint8_t* entity = nullptr;
  EntityParts parts;
  auto& reusable = freed[type];
  if (!reusable.empty() && reusable.size() > static_cast<size_t>(std::max(options.reuseFreedAfter, 0))) {
    std::tie(entity, parts) = reusable.front();
    reusable.pop_front();
    std::memset(entity, kPoison, kEntitySize);
    for (auto [block, size] :
         {std::pair{parts.frame, 0x100}, std::pair{parts.behaviour, 0x40}, std::pair{parts.behaviourState, 0x300},
          std::pair{parts.controller, 0x200}, std::pair{parts.inventory, 0x300}, std::pair{parts.weaponRecord, 0x80},
          std::pair{parts.fight, 0x80}})
      if (block != nullptr) std::memset(block, kPoison, size);
  } else {
    entity = Allocate(kEntitySize);
    parts.frame = Allocate(0x100);
    if (type == 14 || type == 16) {
      parts.behaviour = Allocate(0x40);
      parts.behaviourState = Allocate(0x300);
      parts.controller = Allocate(0x200);
      parts.inventory = Allocate(0x300);
      parts.weaponRecord = Allocate(0x80);
      parts.fight = Allocate(0x80);
      if (parts.fight == nullptr) return nullptr;  // the arena is used up
    }
    if (parts.frame == nullptr) return nullptr;
  }
  parts.type = type;
  std::erase_if(seatFaults, [entity](const auto& fault) { return fault.first == entity || fault.second == entity; });
  At<uintptr_t>(entity, 0) = At<uintptr_t>(image, kHumanTableHolder);
  At<uint32_t>(entity, entity::kGameId) = 0x1000 + entitiesMade++;
  At<uint32_t>(entity, entity::kFlags) = 0;
  At<uint64_t>(entity, entity::kNameHash) = 0;  // no name yet
  At<uint8_t*>(entity, entity::kFrame) = parts.frame;
  At<uint8_t*>(entity, character::kCar) = nullptr;
  if (type == 14 || type == 16) {
    At<uint8_t*>(parts.behaviour, 0) = parts.behaviourState;
    At<int32_t>(parts.behaviourState, behaviourState::kWalkStyleIndex) = 0;
    At<int32_t>(parts.behaviourState, behaviourState::kStyleIndex) = 0;
    At<int32_t>(parts.behaviourState, behaviourState::kActiveCategory) = 0;
    At<float>(parts.fight, fightRecord::kValue) = 1.0f;
    At<uint8_t*>(parts.controller, controller::kFightRecord) = parts.fight;
    At<uint8_t*>(parts.inventory, inventory::kWeaponRecord) = parts.weaponRecord;
    At<float>(parts.inventory, inventory::kFireValue) = 0.0f;
    At<uint8_t>(parts.inventory, inventory::kAiming) = 0;
    At<uint32_t>(parts.weaponRecord, weaponRecord::kSelectedWeapon) = 0;
    At<int32_t>(parts.weaponRecord, weaponRecord::kSwitchValue) = 0;
    At<uint8_t*>(entity, character::kBehaviour) = parts.behaviour;
    At<uint8_t*>(entity, character::kController) = parts.controller;
    At<uint8_t*>(entity, character::kInventory) = parts.inventory;
    At<float>(entity, character::kHealth) = kFullHealth;
    At<uint8_t>(entity, character::kDead) = 0;
    At<uint8_t>(entity, character::kMoveState) = 0;
  }
  {
    std::lock_guard lock(worldLock);
    entities[entity] = parts;
  }
  At<uint32_t>(entity, block::kType) = type;
  std::memset(entity + block::kName, 0, 64);
  std::memcpy(entity + block::kName, name.data(), name.size() < 63 ? name.size() : 63);
  At<uint8_t*>(entity + block::kWrapper, wrapper::kEntity) = entity;
  const float identity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  std::memcpy(MatrixOf(entity), identity, sizeof identity);
  if (group != nullptr) {
    uint8_t* end = At<uint8_t*>(group, group::kEntriesEnd);
    At<uint8_t*>(end, group::kEntryEntity) = entity;
    At<uint8_t>(end, group::kEntryInUse) = 1;
    At<uint8_t*>(group, group::kEntriesEnd) = end + group::kEntryBytes;
  }
  if (type == 14) humans.push_back(Human{name, entity});
  return entity;
}

float* StandinGame::MatrixOf(uint8_t* entity) {
  return reinterpret_cast<float*>(At<uint8_t*>(entity, entity::kFrame) + frame::kMatrix);
}

// Moving leaves the entity turned as it was.
void StandinGame::SetEntityPosition(uint8_t* entity, float x, float y, float z) {
  float* m = MatrixOf(entity);
  m[3] = x;
  m[7] = y;
  m[11] = z;
}

// Upright, facing the direction's horizontal part: forward is the second column, right the first.
void StandinGame::FaceEntity(uint8_t* entity, const float direction[3]) {
  const float length = std::hypot(direction[0], direction[1]);
  if (!(length > 1e-6f)) return;
  const float f[2] = {direction[0] / length, direction[1] / length};
  float* m = MatrixOf(entity);
  const float rows[3][3] = {{f[1], f[0], 0}, {-f[0], f[1], 0}, {0, 0, 1}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r * 4 + c] = rows[r][c];
}

// The game's rotation form has x, y and z negated against the bridge's; what was given is kept at +0x210.
void StandinGame::TurnEntity(uint8_t* entity, const float game[4]) {
  std::memcpy(entity + entity::kRotation, game, 16);
  const float length = std::sqrt(game[0] * game[0] + game[1] * game[1] + game[2] * game[2] + game[3] * game[3]);
  if (!(length > 1e-6f)) return;
  const float x = -game[0] / length, y = -game[1] / length, z = -game[2] / length, w = game[3] / length;
  float* m = MatrixOf(entity);
  const float rows[3][3] = {{1 - 2 * (y * y + z * z), 2 * (x * y - z * w), 2 * (x * z + y * w)},
                            {2 * (x * y + z * w), 1 - 2 * (x * x + z * z), 2 * (y * z - x * w)},
                            {2 * (x * z - y * w), 2 * (y * z + x * w), 1 - 2 * (x * x + y * y)}};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) m[r * 4 + c] = rows[r][c];
}

bool StandinGame::IsActive(uint8_t* entity) const {
  return (At<uint32_t>(entity, entity::kFlags) & kEntityActive) != 0;
}

uint8_t* StandinGame::FindHuman(const std::string& name) {
  for (const Human& h : humans)
    if (h.name == name) return h.entity;
  return nullptr;
}

void StandinGame::StartGameImpl(int type, int b, int c, const char* text, int value) {
  Log("StartGame " + std::to_string(type) + " " + std::to_string(b) + " " + std::to_string(c) + " " +
      (text != nullptr ? text : "") + " " + std::to_string(value));
  if (type != 0) return;
  // New game: the player through the game's own CreateEntity, then the free ride's or the story's people.
  reinterpret_cast<void* (*)(int, void*, void*, void*)>(image + kCreateEntity)(entityType::kPlayer, nullptr, nullptr,
                                                                               nullptr);
  freeRide = b == 0 && c == 1;
  freeRideTicks = 0;
  if (freeRide) {
    for (const char* name : {"Henry", "Hunter", "Escaper", "Joe"}) {
      uint8_t* h = NewEntity(14, name);
      if (std::string(name) != "Joe") At<uint32_t>(h, entity::kFlags) |= kEntityActive;
    }
  } else if (player != nullptr) {
    SetEntityPosition(player, -200.f, 50.f, 1.f);
  }
}

void StandinGame::SetDatastore(const std::string& name, float value) {
  {
    std::lock_guard lock(logLock);
    datastore[name] = value;
  }
  Log("datastore " + name + " = " + std::to_string(value).substr(0, 4));
}

float StandinGame::DatastoreNumber(const std::string& name) {
  std::lock_guard lock(logLock);
  auto it = datastore.find(name);
  return it == datastore.end() ? 0.f : it->second;
}

uint16_t StandinGame::SlotMaximum(int index) {
  uint8_t* group = At<uint8_t*>(sdsConfig, sds::kBegin);
  return At<uint16_t>(At<uint8_t*>(group, sds::kBegin) + index * 16, sds::kEntryMaximum);
}

void StandinGame::AddModuleTick(void (*callback)()) { moduleTicks.push_back(callback); }

void* StandinGame::MakeLuaState() {
  lua_State* L = luaL_newstate();
  luaL_openlibs(L);
  scriptGlobal = Allocate(0x100);
  At<uintptr_t>(scriptGlobal, 0) = Base() + kLuaGlobalMarker;
  At<lua_State*>(scriptGlobal, scriptGlobal::kLuaState) = L;
  *static_cast<uint8_t**>(lua_getextraspace(L)) = scriptGlobal;
  SetUpGameObjects(L, Base());
  SetUpActionObjects(L);
  SetUpEntityObjects(L);
  SetUpCarObjects(L);
  scriptState = L;
  Log("script machine made a Lua state");
  return L;
}

void StandinGame::CloseScriptState() {
  if (scriptGlobal != nullptr) At<uintptr_t>(scriptGlobal, 0) = 0;
  scriptState = nullptr;
}

std::vector<std::string> StandinGame::CallLog() {
  std::lock_guard lock(logLock);
  return log;
}

bool StandinGame::LogHas(const std::string& line) {
  std::lock_guard lock(logLock);
  for (const std::string& l : log)
    if (l == line) return true;
  return false;
}

void StandinGame::Log(std::string line) {
  std::lock_guard lock(logLock);
  if (logSink != nullptr) logSink(line);
  if (options.keepCallLog) log.push_back(std::move(line));
}

}  // namespace qor::standin

// The program's renderer asks for the world each frame; 0 without a game.
extern "C" __declspec(dllexport) int StandinWorldView(StandinWorldScene* scene) {
  qor::standin::StandinGame* game = qor::standin::StandinGame::Current();
  return game != nullptr && scene != nullptr && game->ViewWorld(*scene) ? 1 : 0;
}
