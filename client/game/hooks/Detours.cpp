// What the bridge does inside the game's functions. Each detour calls the game through its trampoline.

#include "client/game/hooks/Detours.h"

#include <windows.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "client/game/BridgeState.h"
#include "client/game/GameDE.h"
#include "client/game/GameTickRules.h"
#include "client/game/combat/CombatEvents.h"
#include "client/game/crash/CrashHandler.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/EngineGuard.h"
#include "client/game/engine/GameBase.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/GameOffsets.h"
#include "client/game/hooks/GameHooks.h"
#include "client/game/remote/RemotePlayers.h"
#include "client/game/world/WorldSettings.h"
#include "shared/Log.h"

namespace qor::client {

std::atomic<bool> g_firingRemoteWeapon{false};
std::atomic<bool> g_playingRemoteMove{false};

namespace {

constexpr size_t kMaxGameText = 256;
constexpr size_t kMaxActivityText = 64;
// Raw health added for the length of a game damage call that must not kill.
constexpr float kDamageHeadroom = 100000.0f;

using CreateEntityFn = void* (*)(int, void*, void*, void*);
using PlayerUpdateFn = uintptr_t (*)(void*, uintptr_t, uintptr_t, uintptr_t);
using GameOverFn = uintptr_t (*)(void*, float, int, uintptr_t);
using HealthRegenerationFn = uintptr_t (*)(void*, float);
using AddCommandFn = uintptr_t (*)(void*, int, void*);
using TrafficModelsFn = void* (*)(void*, uintptr_t, uintptr_t, uintptr_t);
using TrafficLightsFn = uintptr_t (*)(void*, int);
using PhysicsRaysFn = uintptr_t (*)(void*, const void*, int, void*, int, float, int, int, int);
using WeaponFireFn = uintptr_t (*)(void*, const Vec3*, const Vec3*);
using SdsSlotConfigFn = uintptr_t (*)(void*);
using SeatMovesFn = uintptr_t (*)(void*, float, uint8_t*);
using AnimationsFn = uintptr_t (*)(void*, uintptr_t, const char*, uint32_t, uintptr_t, uintptr_t, uintptr_t, uintptr_t,
                                   uintptr_t);
using OneObjectFn = uintptr_t (*)(void*);
using ItemsInHandsFn = uintptr_t (*)(void*, uintptr_t, int, int);
using WalkStylesFn = uintptr_t (*)(void*, const char*, const char*);
using FistFightMovesFn = uintptr_t (*)(void*, int);
using DamageFn = uintptr_t (*)(void*, void*);
using StartGameFn = uintptr_t (*)(void*, int, int, int, const char*, int);
using LuaFunctionFn = int (*)(void*);

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }

std::atomic<int> g_otherEntitiesLogged{0};
std::atomic<bool> g_firstTickLogged{false};
std::atomic<bool> g_moduleRegistered{false};

uintptr_t ReturnZero() { return 0; }
uintptr_t g_moduleTable[16];
struct {
  uintptr_t* table;
} g_moduleObject{g_moduleTable};

}  // namespace

struct GameDetours {
  static inline CreateEntityFn createEntity = nullptr;
  static inline PlayerUpdateFn playerUpdate = nullptr;
  static inline GameOverFn gameOver = nullptr;
  static inline HealthRegenerationFn healthRegeneration = nullptr;
  static inline AddCommandFn addCommand = nullptr;
  static inline TrafficModelsFn trafficModels = nullptr;
  static inline TrafficLightsFn trafficLights = nullptr;
  static inline PhysicsRaysFn physicsRays = nullptr;
  static inline WeaponFireFn weaponFire = nullptr;
  static inline SdsSlotConfigFn sdsSlotConfig = nullptr;
  static inline SeatMovesFn seatMoves = nullptr;
  static inline AnimationsFn animations = nullptr;
  static inline OneObjectFn animationsStopping = nullptr;
  static inline ItemsInHandsFn itemsInHands = nullptr;
  static inline OneObjectFn handsEmptied = nullptr;
  static inline WalkStylesFn walkStyles = nullptr;
  static inline OneObjectFn pedWeaponChoice = nullptr;
  static inline OneObjectFn pedWeaponChoice2 = nullptr;
  static inline FistFightMovesFn fistFightMoves = nullptr;
  static inline DamageFn humanDoDamage = nullptr;
  static inline DamageFn doDamage = nullptr;
  static inline StartGameFn startGame = nullptr;
  static inline LuaFunctionFn isVariableExist = nullptr;
  static inline LuaFunctionFn getVariableType = nullptr;
  static inline LuaFunctionFn getNumber = nullptr;
  static inline OneObjectFn moduleRegistration = nullptr;

  static bool IsRemoteCharacter(void* character) {
    GameDE* game = GameDE::Instance();
    return game != nullptr && character != nullptr && game->remotePlayers().IdOf(character) != 0xFFFF;
  }

  static void* CreateEntity(int type, void* a, void* b, void* c) {
    void* entity = createEntity(type, a, b, c);
    if (entity != nullptr && (type == layout::entityType::kHuman || type == layout::entityType::kPlayer))
      ForgetActivityOfNewCharacter(entity);
    if (entity != nullptr && type == layout::entityType::kPlayer) {
      SetLocalPlayerCandidate(entity);
      LogFormat("[engine] game created the player entity {:#x} on thread {}", Address(entity), GetCurrentThreadId());
    } else if (g_otherEntitiesLogged.fetch_add(1) < 3) {
      LogFormat("[engine] game created entity type {:#x} on thread {}", type, GetCurrentThreadId());
    }
    return entity;
  }

  // The game hands a gone character's memory to the next one: what the old one did is not the new one's.
  static void ForgetActivityOfNewCharacter(void* character) {
    void* behaviour = reinterpret_cast<void*>(ReadPtrOrNull(Address(character) + layout::character::kBehaviour));
    void* hands = reinterpret_cast<void*>(ReadPtrOrNull(Address(character) + layout::character::kInventory));
    ActivityRecords& records = Activities();
    std::lock_guard lock(records.lock);
    if (behaviour != nullptr) records.activities.erase(behaviour);
    if (hands != nullptr) records.handsEmptied.erase(hands);
  }

  static uintptr_t PlayerUpdate(void* player, uintptr_t a, uintptr_t b, uintptr_t c) {
    const uintptr_t result = playerUpdate(player, a, b, c);
    if (!g_firstTickLogged.exchange(true))
      LogFormat("[engine] logic thread tick running on thread {}", GetCurrentThreadId());
    if (GameDE* game = GameDE::Instance()) game->Tick();
    return result;
  }

  static uintptr_t GameOver(void* object, float f, int flag, uintptr_t d) {
    const int passed = Bridge().worldReady ? 0 : (flag != 0 ? 1 : 0);
    return gameOver(object, f, passed, d);
  }

  static uintptr_t HealthRegeneration(void* character, float f) {
    if (!Bridge().regenerates && IsLocalPlayer(character)) return 0;
    return healthRegeneration(character, f);
  }

  static uintptr_t AddCommand(void* character, int kind, void* command) {
    if (kind == 8 && character != nullptr && character == LocalPlayerEntity())
      if (GameDE* game = GameDE::Instance()) game->combatEvents().RecordFightPicked();
    return addCommand(character, kind, command);
  }

  static void* TrafficModelsDetour(void* object, uintptr_t a, uintptr_t b, uintptr_t c) {
    void* result = trafficModels(object, a, b, c);
    if (result != nullptr && object != nullptr) {
      const char* pathText =
          reinterpret_cast<const char*>(ReadPtrOrNull(Address(object) + layout::modelWrapper::kPath));
      std::string path;
      if (SafeReadCString(pathText, kMaxGameText, path) && !path.empty() && path[0] == '/') {
        TrafficModelPaths& models = TrafficModels();
        std::lock_guard lock(models.lock);
        models.paths[result] = std::move(path);
      }
    }
    return result;
  }

  static uintptr_t TrafficLights(void* light, int a) {
    namespace lamp = layout::trafficLight;
    namespace lightGroup = layout::trafficLightGroup;
    namespace lightPhase = layout::lightPhase;
    BridgeState& bridge = Bridge();
    const uintptr_t l = Address(light);
    uintptr_t group = 0, phases = 0;
    uint8_t count = 0, enabled = 0;
    uint16_t groupCount = 0;
    uint16_t lengths[16];
    if (!bridge.serverClockKnown || light == nullptr || !SafeReadPtr(l + lamp::kGroup, group) || group == 0 ||
        !SafeReadPtr(group + lightGroup::kPhases, phases) || phases == 0 || !SafeRead8(l + lamp::kPhaseCount, count) ||
        count < 1 || count > 16 ||
        !Guarded([&] { groupCount = *reinterpret_cast<const uint16_t*>(group + lightGroup::kPhaseCount); }) ||
        groupCount != count || !SafeRead8(l + lamp::kEnabled, enabled) || enabled == 0)
      return trafficLights(light, a);
    if (!Guarded([&] {
          for (int i = 0; i < count; ++i)
            lengths[i] = *reinterpret_cast<const uint16_t*>(phases + i * lightPhase::kSize + lightPhase::kLength);
        }))
      return trafficLights(light, a);
    LightPlan plan;
    const int64_t clockMs = SteadyNow() / kNanosecondsPerMillisecond + bridge.serverClockOffset;
    if (!PlanTrafficLight(lengths, count, clockMs, a, plan)) return trafficLights(light, a);
    uint8_t phase = 0, running = 0;
    int32_t state = 0, timer = 0;
    if (SafeRead8(l + lamp::kPhase, phase) && SafeRead8(l + lamp::kRunning, running) &&
        SafeRead32(l + lamp::kState, &state) && SafeRead32(l + lamp::kTimer, &timer) && phase == plan.phase &&
        running != 0 && state == plan.state && timer >= plan.timer - 1 && timer <= plan.timer + 1)
      return trafficLights(light, a);
    uint8_t* p = static_cast<uint8_t*>(light);
    if (plan.state == 2) {
      // The game switches to green itself when forced to the phase; its timer is set after.
      if (!Guarded([&] {
            p[lamp::kForcedPhase] = static_cast<uint8_t>(plan.phase);
            p[lamp::kRunning] = 1;
            *reinterpret_cast<int32_t*>(p + lamp::kState) = 1;
            *reinterpret_cast<int32_t*>(p + lamp::kTimer) = a;
          }))
        return trafficLights(light, a);
      const uintptr_t result = trafficLights(light, a);
      Guarded([&] {
        p[lamp::kForcedPhase] = 0xFF;
        if (p[lamp::kPhase] == plan.phase && *reinterpret_cast<int32_t*>(p + lamp::kState) == 2)
          *reinterpret_cast<int32_t*>(p + lamp::kTimer) = plan.timer;
      });
      return result;
    }
    Guarded([&] {
      p[lamp::kPhase] = static_cast<uint8_t>(plan.phase);
      p[lamp::kRunning] = 1;
      *reinterpret_cast<int32_t*>(p + lamp::kState) = plan.state;
      *reinterpret_cast<int32_t*>(p + lamp::kTimer) = plan.timer;
    });
    return trafficLights(light, a);
  }

  static uintptr_t PhysicsRays(void* context, const void* from, int a, void* hit, int b, float distance, int c, int d,
                               int e) {
    uintptr_t table = 0;
    if (context != nullptr && SafeReadPtr(Address(context), table) && table == GameBase() + offsets::kRayContextVtable)
      TrackRayContext(context);
    return physicsRays(context, from, a, hit, b, distance, c, d, e);
  }

  static uintptr_t WeaponFire(void* weapon, const Vec3* from, const Vec3* to) {
    GameDE* game = GameDE::Instance();
    if (game != nullptr && !g_firingRemoteWeapon && from != nullptr && to != nullptr) {
      void* player = LocalPlayerEntity();
      Vec3 f, t;
      if (player != nullptr && ReadPtrOrNull(Address(player) + layout::character::kInventory) == Address(weapon) &&
          SafeReadVec3(Address(from), f) && SafeReadVec3(Address(to), t))
        game->combatEvents().RecordShot(ShotData{f, t});
    }
    return weaponFire(weapon, from, to);
  }

  static uintptr_t SdsSlotConfig(void* configuration) {
    const uintptr_t result = sdsSlotConfig(configuration);
    RaiseSdsSlotLimits(configuration);
    return result;
  }

  static uintptr_t SeatMoves(void* character, float f, uint8_t* command) {
    uint8_t mode = 0, bits = 0;
    if (command != nullptr && SafeRead8(Address(command) + layout::seatCommand::kMode, mode) &&
        (mode == layout::seatCommand::kModeMove2 || mode == layout::seatCommand::kModeMove21) &&
        SafeRead8(Address(command) + layout::seatCommand::kFlags, bits) && (bits & 1) != 0) {
      bool passive = IsRemoteCharacter(character);
      if (!passive && character == LocalPlayerEntity()) {
        void* passengerCar = Bridge().localPassengerCar.load();
        passive = passengerCar != nullptr &&
                  Address(passengerCar) == ReadPtrOrNull(Address(character) + layout::character::kCar);
      }
      if (passive) {
        const uint8_t changed = mode == layout::seatCommand::kModeMove2 ? layout::seatCommand::kModeStay0
                                                                        : layout::seatCommand::kModeStay22;
        Guarded([&] { command[layout::seatCommand::kMode] = changed; });
      }
    }
    return seatMoves(character, f, command);
  }

  static uintptr_t Animations(void* behaviour, uintptr_t a, const char* name, uint32_t flag, uintptr_t p5, uintptr_t p6,
                              uintptr_t p7, uintptr_t p8, uintptr_t p9) {
    if (behaviour != nullptr && name != nullptr) {
      std::string text = ReadGameTextPrefix(name, kMaxActivityText);
      ActivityRecords& records = Activities();
      std::lock_guard lock(records.lock);
      CharacterActivity& activity = records.activities[behaviour];
      activity.animation = std::move(text);
      activity.animationFlag = flag;
      activity.animationSequence = ++records.animationCounter;
    }
    return animations(behaviour, a, name, flag, p5, p6, p7, p8, p9);
  }

  static uintptr_t AnimationsStopping(void* behaviour) {
    {
      ActivityRecords& records = Activities();
      std::lock_guard lock(records.lock);
      auto it = records.activities.find(behaviour);
      if (it != records.activities.end() && !it->second.animation.empty()) {
        it->second.animation.clear();
        it->second.animationSequence = ++records.animationCounter;
      }
    }
    return animationsStopping(behaviour);
  }

  static uintptr_t ItemsInHands(void* behaviour, uintptr_t a, int item1, int item2) {
    {
      const auto clamp = [](int item) -> int16_t { return item <= 0 ? -1 : item > 0x7FFF ? 0x7FFF : item; };
      ActivityRecords& records = Activities();
      std::lock_guard lock(records.lock);
      CharacterActivity& activity = records.activities[behaviour];
      activity.item1 = clamp(item1);
      activity.item2 = clamp(item2);
      activity.itemsSequence = ++records.itemsCounter;
    }
    return itemsInHands(behaviour, a, item1, item2);
  }

  static uintptr_t HandsEmptied(void* object) {
    {
      ActivityRecords& records = Activities();
      std::lock_guard lock(records.lock);
      records.handsEmptied[object] = ++records.itemsCounter;
    }
    return handsEmptied(object);
  }

  static uintptr_t WalkStyles(void* behaviour, const char* category, const char* style) {
    std::string categoryText;
    if (SafeReadCString(category, kMaxGameText, categoryText) && categoryText == "common") {
      std::string styleText = style != nullptr ? ReadGameTextPrefix(style, kMaxActivityText) : std::string();
      if (styleText == "default") styleText.clear();
      ActivityRecords& records = Activities();
      std::lock_guard lock(records.lock);
      records.activities[behaviour].walkStyle = std::move(styleText);
    }
    return walkStyles(behaviour, category, style);
  }

  static uintptr_t PedWeaponChoice(void* object) {
    if (IsRemoteCharacter(reinterpret_cast<void*>(ReadPtrOrNull(Address(object) + layout::weaponChoice::kCharacter))))
      return 1;
    return pedWeaponChoice(object);
  }

  static uintptr_t PedWeaponChoice2(void* object) {
    if (IsRemoteCharacter(reinterpret_cast<void*>(ReadPtrOrNull(Address(object) + layout::weaponChoice::kCharacter))))
      return 1;
    return pedWeaponChoice2(object);
  }

  static uintptr_t FistFightMoves(void* move, int action) {
    if (!g_playingRemoteMove) {
      void* character = reinterpret_cast<void*>(ReadPtrOrNull(Address(move) + layout::fistFightMove::kCharacter));
      GameDE* game = character != nullptr && character == LocalPlayerEntity() ? GameDE::Instance() : nullptr;
      if (game != nullptr) {
        float value = 1.0f;
        SafeRead32(Address(move) + layout::fistFightMove::kValue, &value);
        game->combatEvents().RecordMeleeAction(static_cast<uint8_t>(action), value);
      } else if (IsRemoteCharacter(character)) {
        return 1;
      }
    }
    return fistFightMoves(move, action);
  }

  static uintptr_t HumanDoDamage(void* character, void* message) {
    GameDE* game = GameDE::Instance();
    if (game == nullptr) return humanDoDamage(character, message);
    const uint16_t player = game->remotePlayers().IdOf(character);
    if (player == 0xFFFF) return humanDoDamage(character, message);
    float* health = reinterpret_cast<float*>(Address(character) + layout::character::kHealth);
    float before = 0;
    const bool healthRead = SafeRead32(Address(health), &before);
    int32_t type = 0;
    uint32_t attacker = 0;
    const bool read = ReadDamageMessage(message, type, attacker);
    const uint32_t local = LocalPlayerId();
    const bool fromLocal = read && local != 0 && attacker == local;
    // Damage the game cannot name counts only from this client's player.
    if ((!read || type == 0) && !fromLocal) return 0;
    // Whoever hit him, the server decides his death: the game marks him dead inside the call once his health
    // runs out, so the call sees a raised health and the hit is told by the drop.
    const bool raised = healthRead && before > 0;
    const float raisedHealth = before + kDamageHeadroom;
    if (raised) Guarded([&] { *health = raisedHealth; });
    const uintptr_t result = humanDoDamage(character, message);
    float after = 0;
    const bool afterRead = SafeRead32(Address(health), &after);
    if (raised) after = afterRead ? before - (raisedHealth - after) : before;
    if (raised || (afterRead && after < 1.0f && after < before))
      Guarded([&] { *health = after < 1.0f ? 1.0f : after; });
    if (afterRead && after < before) {
      if (!fromLocal) return result;
      // As much as he had, not more: what the server was always told of a lethal hit.
      const float damage = (before - std::max(after, 0.0f)) / 210.0f * 100.0f;
      LogFormat("[fight] hit player {} for {:.1f}", player, damage);
      game->combatEvents().RecordRemoteHit(RemoteHitData{player, damage, DamageKindOf(type)});
    }
    return result;
  }

  static float HealthPercent(float raw) {
    const float percent = raw / 720.0f * 100.0f;
    return percent < 0 ? 0 : percent > 100 ? 100 : percent;
  }

  static uintptr_t DoDamage(void* character, void* message) {
    GameDE* game = GameDE::Instance();
    if (game == nullptr || !IsLocalPlayer(character)) return doDamage(character, message);
    int32_t type = 0;
    uint32_t attacker = 0;
    ReadDamageMessage(message, type, attacker);
    float* health = reinterpret_cast<float*>(Address(character) + layout::character::kHealth);
    float before = 0;
    const bool healthRead = SafeRead32(Address(health), &before);
    if (attacker != 0 && game->combatEvents().RemotePlayerOfGameId(attacker) != 0xFFFF) {
      // Damage from a remote player's character is the server's to decide: the game's call changes nothing.
      if (!healthRead || before <= 0) return doDamage(character, message);
      Guarded([&] { *health = before + kDamageHeadroom; });
      const uintptr_t result = doDamage(character, message);
      Guarded([&] { *health = before; });
      return result;
    }
    uint8_t deadBefore = 0;
    SafeRead8(Address(character) + layout::character::kDead, deadBefore);
    const uintptr_t result = doDamage(character, message);
    float after = 0;
    uint8_t dead = 0;
    SafeRead8(Address(character) + layout::character::kDead, dead);
    // A hit on the body of a player who is already dead is no new death.
    const bool died = deadBefore == 0 && dead != 0;
    if (healthRead && SafeRead32(Address(health), &after) && (after < before || died))
      game->combatEvents().RecordLocalDamage(HealthPercent(before) - HealthPercent(after), DamageKindOf(type), attacker,
                                             died);
    return result;
  }

  static uintptr_t StartGame(void* gameObject, int type, int b, int c, const char* text, int value) {
    std::string shown;
    if (text != nullptr) SafeReadCString(text, kMaxGameText, shown);
    LogFormat("[client] game calls StartGame(type {}, {}, {}, '{}', {})", type, b, c, shown, value);
    BridgeState& bridge = Bridge();
    switch (DecideStartGame(type, bridge.freeRideMode, bridge.worldReady)) {
      case StartGameAction::SkipReload:
        Log("[client] reload after death, skipped");
        LogStackTrace("StartGame after death");
        return 1;
      case StartGameAction::PassThrough:
        return startGame(gameObject, type, b, c, text, value);
      case StartGameAction::FreeRide:
        break;
    }
    const int missionPart = bridge.missionPart;
    LogFormat("[client] starting free ride instead (missionPart {})", missionPart);
    bridge.freeRideStarted = true;
    const uintptr_t result = startGame(gameObject, type, 0, 1, text, value);
    if (!SetDatastoreNumber("missionPart", static_cast<float>(missionPart)))
      Log("[client] setting the free ride season crashed");
    return result;
  }

  static int IsVariableExist(void* state) {
    KeepShopClosed(state);
    return isVariableExist(state);
  }
  static int GetVariableType(void* state) {
    KeepShopClosed(state);
    return getVariableType(state);
  }
  static int GetNumber(void* state) {
    KeepShopClosed(state);
    return getNumber(state);
  }

  static uintptr_t ModuleRegistration(void* manager) {
    const uintptr_t result = moduleRegistration(manager);
    if (!g_moduleRegistered.exchange(true)) {
      for (auto& slot : g_moduleTable) slot = reinterpret_cast<uintptr_t>(&ReturnZero);
      const bool ok = RegisterModuleTick(22, 10002, &g_moduleObject, &StartGameFromMainMenu);
      LogFormat("[client] registered with the engine's module manager on thread {}: {}", GetCurrentThreadId(),
                ok ? "ok" : "failed");
    }
    return result;
  }
};

void StartGameFromMainMenu() {
  if (GameDE* game = GameDE::Instance()) game->StartFromMainMenu();
}

ActivityRecords& Activities() {
  static ActivityRecords records;
  return records;
}

TrafficModelPaths& TrafficModels() {
  static TrafficModelPaths models;
  return models;
}

namespace {
struct RayContexts {
  std::mutex lock;
  std::unordered_map<void*, uint64_t> uses;
  std::atomic<void*> mostUsed{nullptr};
};
RayContexts& Rays() {
  static RayContexts rays;
  return rays;
}
}  // namespace

void TrackRayContext(void* context) {
  RayContexts& rays = Rays();
  std::lock_guard lock(rays.lock);
  const uint64_t count = ++rays.uses[context];
  void* current = rays.mostUsed.load();
  if (current == nullptr || count > rays.uses[current]) rays.mostUsed = context;
}

void* MostUsedRayContext() { return Rays().mostUsed.load(); }

#define QOR_HOOK(name, offset, detour, trampoline)                                                                  \
  HookTarget {                                                                                                      \
    name, offset, reinterpret_cast<void*>(&GameDetours::detour), reinterpret_cast<void**>(&GameDetours::trampoline) \
  }

int InstallGameHooksBeforePageLayer() {
  const HookTarget targets[] = {
      QOR_HOOK("CreateEntity", offsets::kCreateEntity, CreateEntity, createEntity),
      QOR_HOOK("C_Player2::Update", offsets::kPlayerUpdate, PlayerUpdate, playerUpdate),
      QOR_HOOK("game over", offsets::kGameOver, GameOver, gameOver),
      QOR_HOOK("health regeneration", offsets::kHealthRegeneration, HealthRegeneration, healthRegeneration),
      QOR_HOOK("AddCommand", offsets::kAddCommand, AddCommand, addCommand),
      QOR_HOOK("traffic models", offsets::kTrafficModels, TrafficModelsDetour, trafficModels),
      QOR_HOOK("traffic lights", offsets::kTrafficLights, TrafficLights, trafficLights),
      QOR_HOOK("physics rays", offsets::kPhysicsRay, PhysicsRays, physicsRays),
      QOR_HOOK("weapon fire", offsets::kWeaponFire, WeaponFire, weaponFire),
      QOR_HOOK("SDS slot config", offsets::kSdsSlotConfig, SdsSlotConfig, sdsSlotConfig),
      QOR_HOOK("seat moves in cars", offsets::kSeatMoves, SeatMoves, seatMoves),
      QOR_HOOK("animations", offsets::kPlayAnimation, Animations, animations),
      QOR_HOOK("animations stopping", offsets::kStopAnimation, AnimationsStopping, animationsStopping),
      QOR_HOOK("items in hands", offsets::kItemsInHands, ItemsInHands, itemsInHands),
      QOR_HOOK("hands emptied", offsets::kHandsEmptied, HandsEmptied, handsEmptied),
      QOR_HOOK("walk styles", offsets::kSetWalkStyle, WalkStyles, walkStyles),
      QOR_HOOK("a pedestrian's weapon choice", offsets::kPedWeaponChoice, PedWeaponChoice, pedWeaponChoice),
      QOR_HOOK("a pedestrian's weapon choice (2)", offsets::kPedWeaponChoice2, PedWeaponChoice2, pedWeaponChoice2),
      QOR_HOOK("fist-fight moves", offsets::kFistFightMoves, FistFightMoves, fistFightMoves),
      QOR_HOOK("C_Human2::DoDamage", offsets::kHumanDoDamage, HumanDoDamage, humanDoDamage),
      QOR_HOOK("DoDamage", offsets::kDoDamage, DoDamage, doDamage),
      QOR_HOOK("StartGame", offsets::kStartGame, StartGame, startGame),
  };
  return InstallHooks(targets, static_cast<int>(std::size(targets)));
}

int InstallGameHooksAfterPageLayer() {
  const HookTarget targets[] = {
      QOR_HOOK("datastore IsVariableExist", offsets::kIsVariableExist, IsVariableExist, isVariableExist),
      QOR_HOOK("datastore GetVariableType", offsets::kGetVariableType, GetVariableType, getVariableType),
      QOR_HOOK("datastore GetNumber", offsets::kGetNumber, GetNumber, getNumber),
      QOR_HOOK("module registration", offsets::kModuleRegistration, ModuleRegistration, moduleRegistration),
  };
  return InstallHooks(targets, static_cast<int>(std::size(targets)));
}

}  // namespace qor::client
