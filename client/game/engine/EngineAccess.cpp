#include "client/game/engine/EngineAccess.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "client/game/GameCall.h"
#include "client/game/engine/EngineGuard.h"
#include "client/game/engine/GameBase.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/GameOffsets.h"
#include "client/game/engine/ModelAccess.h"

namespace qor::client {
namespace {

std::atomic<void*> g_localPlayer{nullptr};

template <typename T>
bool SafeReadAny(uintptr_t address, T& out) {
  T value{};
  const bool ok = Guarded([&] { std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof(T)); });
  if (ok) out = value;
  return ok;
}

uintptr_t Field(void* object, uintptr_t offset) { return reinterpret_cast<uintptr_t>(object) + offset; }

}  // namespace

bool SafeRead8(uintptr_t address, uint8_t& out) { return SafeReadAny(address, out); }

bool SafeRead32(uintptr_t address, void* out4) {
  uint32_t value = 0;
  if (!SafeReadAny(address, value)) return false;
  std::memcpy(out4, &value, 4);
  return true;
}

bool SafeReadPtr(uintptr_t address, uintptr_t& out) { return SafeReadAny(address, out); }

bool SafeReadVec3(uintptr_t address, Vec3& out) {
  float v[3];
  const bool ok = Guarded([&] { std::memcpy(v, reinterpret_cast<const void*>(address), sizeof v); });
  if (ok) out = Vec3{v[0], v[1], v[2]};
  return ok;
}

bool SafeRead48(uintptr_t address, float out[12]) {
  float v[12];
  const bool ok = Guarded([&] { std::memcpy(v, reinterpret_cast<const void*>(address), sizeof v); });
  if (ok) std::memcpy(out, v, sizeof v);
  return ok;
}

uintptr_t ReadPtrOrNull(uintptr_t address) {
  uintptr_t value = 0;
  return SafeReadPtr(address, value) ? value : 0;
}

bool SafeWrite32(uintptr_t address, uint32_t value) {
  return Guarded([&] { std::memcpy(reinterpret_cast<void*>(address), &value, 4); });
}

bool SafeReadCString(const char* text, size_t maxLength, std::string& out) {
  if (text == nullptr) return false;
  size_t length = 0;
  bool ended = false;
  // Measure first under the guard; the string is only built once the bytes are known to be readable.
  const bool ok = Guarded([&] {
    while (length <= maxLength) {
      if (text[length] == '\0') {
        ended = true;
        return;
      }
      ++length;
    }
  });
  if (!ok || !ended) return false;
  out.assign(text, length);
  return true;
}

std::string ReadGameTextPrefix(const char* text, size_t maxLength) {
  if (text == nullptr) return {};
  size_t length = 0;
  const bool ok = Guarded([&] {
    while (length < maxLength && text[length] != '\0') ++length;
  });
  return ok ? std::string(text, length) : std::string();
}

uint32_t GetEntityFlags(void* entity) {
  uint32_t flags = 0;
  return SafeRead32(Field(entity, layout::entity::kFlags), &flags) ? flags : 0;
}

void* GetEntityFrame(void* entity) {
  return reinterpret_cast<void*>(ReadPtrOrNull(Field(entity, layout::entity::kFrame)));
}

void SetLocalPlayerCandidate(void* entity) { g_localPlayer.exchange(entity); }

void* LocalPlayerCandidate() { return g_localPlayer.load(); }

bool IsLocalPlayer(void* entity) {
  if (entity == nullptr) return false;
  uintptr_t table = 0;
  return SafeReadPtr(reinterpret_cast<uintptr_t>(entity), table) && table == GameBase() + offsets::kPlayerVtable;
}

void* LocalPlayerEntity() {
  void* entity = g_localPlayer.load();
  return IsLocalPlayer(entity) ? entity : nullptr;
}

uint32_t LocalPlayerId() {
  void* entity = LocalPlayerEntity();
  uint32_t id = 0;
  if (entity == nullptr || !SafeRead32(Field(entity, layout::entity::kGameId), &id)) return 0;
  return id;
}

void* FindEntityByName(const char* name) {
  void* entity = nullptr;
  const bool ok = Guarded([&] {
    void* registry = *GameAddress<void*>(offsets::kWrapperRegistry);
    if (registry == nullptr) return;
    void* wrapper = CallGame<void*>(offsets::kWrapperLookup, registry, name);
    if (wrapper != nullptr) entity = *reinterpret_cast<void**>(Field(wrapper, layout::entityWrapper::kEntity));
  });
  return ok ? entity : nullptr;
}

size_t EnumerateGameEntities(uint32_t type, void** out, uintptr_t* groupValues, size_t max) {
  size_t count = 0;
  const bool ok = Guarded([&] {
    const uintptr_t table = *GameAddress<uintptr_t>(offsets::kEntityTable);
    if (table == 0) return;
    void** group = *reinterpret_cast<void***>(table + layout::entityTable::kGroupsBegin);
    void** groupsEnd = *reinterpret_cast<void***>(table + layout::entityTable::kGroupsEnd);
    for (; group < groupsEnd && count < max; ++group) {
      const uintptr_t g = reinterpret_cast<uintptr_t>(*group);
      if (g == 0 || *reinterpret_cast<uint32_t*>(g + layout::entityGroup::kType) != type) continue;
      const uintptr_t valueRecord = *reinterpret_cast<uintptr_t*>(g + layout::entityGroup::kModel);
      const uintptr_t value =
          valueRecord != 0 ? *reinterpret_cast<uintptr_t*>(valueRecord + layout::entityGroupModel::kKey) : 0;
      uintptr_t entry = *reinterpret_cast<uintptr_t*>(g + layout::entityGroup::kEntriesBegin);
      const uintptr_t entriesEnd = *reinterpret_cast<uintptr_t*>(g + layout::entityGroup::kEntriesEnd);
      for (; entry < entriesEnd && count < max; entry += layout::entityEntry::kSize) {
        void* entity = *reinterpret_cast<void**>(entry + layout::entityEntry::kEntity);
        const uint8_t inUse = *reinterpret_cast<uint8_t*>(entry + layout::entityEntry::kInUse);
        if (entity == nullptr || inUse == 0) continue;
        if ((*reinterpret_cast<uint8_t*>(Field(entity, layout::entity::kFlags)) & layout::entity::kFlagActive) == 0)
          continue;
        out[count] = entity;
        if (groupValues != nullptr) groupValues[count] = value;
        ++count;
      }
    }
  });
  return ok ? count : 0;
}

size_t EnumerateGameCars(void** out, size_t max) {
  return EnumerateGameEntities(layout::entityType::kCar, out, nullptr, max);
}

size_t EnumerateGameHumans(void** out, uintptr_t* groupValues, size_t max) {
  return EnumerateGameEntities(layout::entityType::kHuman, out, groupValues, max);
}

bool IsNpcId(uint16_t id) { return id >= 0xE000 && id <= 0xFFFE; }

namespace {

constexpr size_t kPropSlots = 16384;

// Calls visit(entity, key) for each prop in use until it returns false. Each read is guarded on its own: a slot
// or group that does not read is passed over.
template <typename Visit>
void ForEachGameProp(Visit&& visit) {
  const uintptr_t table = ReadPtrOrNull(GameBase() + offsets::kEntityTable);
  if (table == 0) return;
  const uintptr_t groupsEnd = ReadPtrOrNull(table + layout::entityTable::kGroupsEnd);
  size_t slots = 0;
  for (uintptr_t at = ReadPtrOrNull(table + layout::entityTable::kGroupsBegin);
       at != 0 && at < groupsEnd && slots < kPropSlots; at += sizeof(uintptr_t)) {
    const uintptr_t group = ReadPtrOrNull(at);
    uintptr_t entry = 0, entriesEnd = 0;
    if (group == 0 || !SafeReadPtr(group + layout::entityGroup::kEntriesBegin, entry) ||
        !SafeReadPtr(group + layout::entityGroup::kEntriesEnd, entriesEnd) || entriesEnd < entry)
      continue;
    uint32_t type = 0;
    const uintptr_t model = ReadPtrOrNull(group + layout::entityGroup::kModel);
    uintptr_t key = 0;
    if (!SafeRead32(group + layout::entityGroup::kType, &type) || type != layout::entityType::kProp || model == 0 ||
        !SafeReadPtr(model + layout::entityGroupModel::kKey, key)) {
      slots += (entriesEnd - entry) / layout::entityEntry::kSize;
      continue;
    }
    for (; entry < entriesEnd && slots < kPropSlots; entry += layout::entityEntry::kSize, ++slots) {
      uintptr_t entity = 0;
      uint8_t inUse = 0;
      if (!SafeReadPtr(entry + layout::entityEntry::kEntity, entity) || entity == 0 ||
          !SafeRead8(entry + layout::entityEntry::kInUse, inUse) || inUse == 0)
        continue;
      if (!visit(reinterpret_cast<void*>(entity), uint64_t{key})) return;
    }
  }
}

}  // namespace

size_t EnumerateGameProps(void** out, uint64_t* keys, size_t max) {
  size_t count = 0;
  ForEachGameProp([&](void* entity, uint64_t key) {
    if (count >= max) return false;
    out[count] = entity;
    keys[count] = key;
    return ++count < max;
  });
  return count;
}

void* FindPropTemplate(uint64_t key) {
  void* found = nullptr;
  ForEachGameProp([&](void* entity, uint64_t propKey) {
    if (propKey == key) found = entity;
    return found == nullptr;
  });
  return found;
}

bool ReadEntityMatrix(void* entity, float matrix[12]) {
  if (entity == nullptr) return false;
  void* frame = GetEntityFrame(entity);
  if (frame == nullptr) return false;
  float m[12];
  if (!SafeRead48(Field(frame, layout::frame::kWorldMatrix), m)) return false;
  for (int row = 0; row < 3; ++row) {
    const float* r = m + row * 4;
    const float length = std::sqrt(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    if (!(std::fabs(length - 1.0f) <= 0.05f)) return false;
  }
  std::memcpy(matrix, m, sizeof m);
  return true;
}

void* CreateEntityOfType(int type) {
  void* entity = nullptr;
  return Guarded([&] { entity = CallGame<void*>(offsets::kCreateEntity, type, 0, 0, 0); }) ? entity : nullptr;
}

bool ActivateEntity(void* entity) {
  return Guarded([&] { CallGame<void>(offsets::kActivateEntity, entity); });
}

bool DeactivateEntity(void* entity) {
  return Guarded([&] { CallGame<void>(offsets::kDeactivateEntity, entity); });
}

bool DestroyEntity(void* entity) {
  return Guarded([&] { CallGame<void>(offsets::kDestroyEntity, entity); });
}

void SetEntityFlags(void* entity, uint32_t flags) {
  Guarded([&] { *reinterpret_cast<uint32_t*>(Field(entity, layout::entity::kFlags)) = flags; });
}

bool SetPosition(void* entity, const Vec3& position) {
  return Guarded([&] { CallSlot<void>(entity, 32, &position); });
}

bool SetDirection(void* entity, const Vec3& direction) {
  return Guarded([&] { CallSlot<void>(entity, 33, &direction); });
}

bool SetRotation(void* entity, const Quat& rotation) {
  const Quat game{-rotation.x, -rotation.y, -rotation.z, rotation.w};
  return Guarded([&] { CallSlot<void>(entity, 34, &game); });
}

uint64_t Fnv1a64(const std::string& text) {
  uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

bool SetEntityName(void* entity, const std::string& name) {
  const uint64_t hash = Fnv1a64(name);
  return Guarded([&] {
    void* registry = *GameAddress<void*>(offsets::kNameRegistry);
    uint64_t* slot = reinterpret_cast<uint64_t*>(Field(entity, layout::entity::kNameHash));
    CallSlot<void>(registry, 3, entity, *slot, hash);
    *slot = hash;
  });
}

bool GetEntityAndWrapperById(uint32_t id, void*& entity, void*& wrapper) {
  void* e = nullptr;
  void* w = nullptr;
  const bool ok = Guarded([&] {
    e = CallGame<void*>(offsets::kEntityById, *GameAddress<void*>(offsets::kNameRegistry), id);
    w = CallGame<void*>(offsets::kWrapperById, *GameAddress<void*>(offsets::kWrapperRegistry), id);
  });
  if (!ok) return false;
  entity = e;
  wrapper = w;
  return true;
}

bool InitFromRegistry(void* entity, int type, const char* name) {
  bool accepted = false;
  const bool ok = Guarded([&] {
    void* registry = *GameAddress<void*>(offsets::kEntityRegistry);
    void* setup = CallGame<void*>(offsets::kRegistrySetup,
                                  FieldAt<void*>(registry, layout::entityRegistry::kSetupRecord), type, name);
    accepted = CallSlot<bool>(entity, 3, setup);
  });
  return ok && accepted;
}

void* DiscardEntity(void* entity) {
  DestroyEntity(entity);
  return nullptr;
}

void* SpawnGameCar(void* modelObject, void* model, const std::string& name, const Vec3& position, const Vec3& direction,
                   int& step) {
  step = 0;
  void* car = CreateEntityOfType(layout::entityType::kCar);
  if (car == nullptr) return nullptr;
  const bool made = [&] {
    step = 1;
    if (!Guarded([&] { FieldAt<uint32_t>(car, layout::entity::kFlags) |= layout::entity::kFlag200; })) return false;
    step = 2;
    if (!Guarded([&] { CallSlot<uintptr_t>(car, 44, modelObject); })) return false;
    step = 3;
    if (!InitFromRegistry(car, layout::entityType::kCar, name.c_str())) return false;
    step = 4;
    const int32_t id = ModelId(model);
    if (!Guarded([&] { FieldAt<int32_t>(car, layout::entity::kModelId) = id; })) return false;
    step = 5;
    if (!Guarded([&] { CallSlot<uintptr_t>(car, 4); })) return false;
    step = 6;
    if (!SetEntityName(car, name) || !SetPosition(car, position) || !SetDirection(car, direction)) return false;
    step = 7;
    return Guarded([&] {
             CallGame<uintptr_t>(offsets::kCarPhysicsReset, FieldAt<void*>(car, layout::car::kVehicle), -1);
           }) &&
           ActivateEntity(car);
  }();
  return made ? car : DiscardEntity(car);
}

bool ClearCharacterActions(void* character) {
  return Guarded([&] { CallGame<void>(offsets::kClearCharacterActions, character, 1, 1); });
}

bool IsCharacterBusy(void* character) {
  bool busy = false;
  const bool ok = Guarded([&] {
    const uintptr_t controller = *reinterpret_cast<uintptr_t*>(Field(character, layout::character::kController));
    busy = CallGame<bool>(offsets::kIsCharacterBusy, controller + layout::controller::kActions);
  });
  return ok && busy;
}

void ReleaseHandle(GameHandle& handle) {
  if (!handle.IsSet()) return;
  GameHandle* slot = &handle;
  Guarded([&] { CallGame<void>(offsets::kReleaseHandle, slot); });
  handle = GameHandle{};
}

bool ReadDamageMessage(void* message, int32_t& type, uint32_t& attacker) {
  int32_t t = 0;
  uint32_t a = 0;
  if (message == nullptr) return false;
  const bool ok = Guarded([&] {
    t = CallSlot<int32_t>(message, 9);
    a = CallSlot<uint32_t>(message, 17);
  });
  if (ok) {
    type = t;
    attacker = a;
  }
  return ok;
}

uint8_t DamageKindOf(int32_t type) { return type == 4 || type == 12 || type == 21 ? static_cast<uint8_t>(type) : 0; }

bool FadeScreen(float seconds, bool flag) {
  bool done = false;
  GameHandle handle;
  const bool ok = Guarded([&] {
    void* screen = CallGame<void*>(offsets::kScreenGetter);
    if (screen == nullptr) return;
    CallGame<void>(offsets::kScreenFade, screen, &handle, seconds, flag);
    done = true;
  });
  ReleaseHandle(handle);
  return ok && done;
}

bool SetDatastoreNumber(const char* name, float value) {
  bool done = false;
  const bool ok = Guarded([&] {
    void* datastore = *GameAddress<void*>(offsets::kDatastore);
    if (datastore == nullptr) return;
    CallGame<void>(offsets::kDatastoreSetNumber, datastore, name, value);
    done = true;
  });
  return ok && done;
}

void* GameAllocate(size_t size) {
  void* memory = nullptr;
  return Guarded([&] { memory = CallGame<void*>(offsets::kGameAllocate, size); }) ? memory : nullptr;
}

bool PostNewGameEvent(int a, int b) {
  void* record = nullptr;
  if (!Guarded([&] {
        const uintptr_t events = CallGame<uintptr_t>(offsets::kGameEventsGetter);
        record = *reinterpret_cast<void**>(events + layout::gameEvents::kQueue);
      }))
    return false;
  void* event = GameAllocate(layout::newGameEvent::kSize);
  return event != nullptr && Guarded([&] {
           CallGame<void>(offsets::kNewGameEventBuild, event, a, b);
           CallSlot<void>(record, 41, event);
         });
}

bool RegisterModuleTick(int moduleId, int kind, void* moduleObject, void (*callback)()) {
  return Guarded([&] {
    void* manager = CallGame<void*>(offsets::kModuleManagerGetter);
    CallSlot<void>(manager, 7, moduleId, kind, moduleObject, callback, -1.0f, 0, 0);
  });
}

bool CallVirtual(void* object, int slot, uintptr_t argument, uintptr_t& result) {
  uintptr_t value = 0;
  const bool ok = Guarded([&] { CallSlot<void>(object, slot, argument, argument, &value); });
  if (ok) result = value;
  return ok;
}

uintptr_t CastGameRay(void* rayContext, const void* from, void* hit, float maxDistance) {
  uintptr_t result = 0;
  return Guarded([&] {
    result = CallGame<uintptr_t>(offsets::kPhysicsRay, rayContext, from, 3, hit, -1, maxDistance, -1, 0, 0);
  })
             ? result
             : 0;
}

std::vector<std::pair<int32_t, int32_t>> ReadStatePairs(void* object) {
  std::vector<std::pair<int32_t, int32_t>> pairs;
  uintptr_t begin = 0;
  uintptr_t end = 0;
  if (!SafeReadPtr(reinterpret_cast<uintptr_t>(object) + layout::gameState::kStatesBegin, begin) ||
      !SafeReadPtr(reinterpret_cast<uintptr_t>(object) + layout::gameState::kStatesEnd, end))
    return pairs;
  // An element that faults still counts, as (-1, -1), so the last pair stays the list's last element.
  for (uintptr_t at = begin; at < end && pairs.size() < 16; at += sizeof(void*)) {
    std::pair<int32_t, int32_t> pair{-1, -1};
    Guarded([&] {
      void* element = *reinterpret_cast<void**>(at);
      const int32_t first = CallSlot<int32_t>(element, 2);
      const int32_t second = CallSlot<int32_t>(element, 1);
      pair = {first, second};
    });
    pairs.push_back(pair);
  }
  return pairs;
}

void* GetGameStateObject(bool* faulted) {
  void* object = nullptr;
  const bool ok = Guarded([&] {
    object = CallGame<void*>(offsets::kGameStateGetter);
    if (object != nullptr) CallGame<uintptr_t>(offsets::kGameStateSet, object, 1);
  });
  if (faulted != nullptr) *faulted = !ok;
  return ok ? object : nullptr;
}

}  // namespace qor::client
