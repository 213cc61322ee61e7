#include "client/game/traffic/TrafficEngine.h"

#include <mutex>

#include "client/game/BridgeState.h"
#include "client/game/engine/CarAccess.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/hooks/GameHooks.h"
#include "client/game/remote/RemotePlayers.h"

namespace qor::client {
namespace {

// The game's model descriptor names are short; a longer one is cut here.
constexpr size_t kModelNameBuffer = 40;

uintptr_t Address(void* p) { return reinterpret_cast<uintptr_t>(p); }

}  // namespace

bool TrafficEngine::WorldReady() { return Bridge().worldReady; }

bool TrafficEngine::TrafficOn() { return Bridge().traffic; }

bool TrafficEngine::TrafficRoleOurs() { return Bridge().trafficRoleOurs; }

void* TrafficEngine::LocalCharacter() { return LocalPlayerEntity(); }

bool TrafficEngine::ReadEntityMatrix(void* entity, float matrix[12]) {
  return qor::client::ReadEntityMatrix(entity, matrix);
}

size_t TrafficEngine::EnumerateCars(void** out, size_t max) { return EnumerateGameCars(out, max); }

size_t TrafficEngine::EnumerateHumans(void** out, uintptr_t* modelKeys, size_t max) {
  return EnumerateGameHumans(out, modelKeys, max);
}

std::string TrafficEngine::CarModelName(void* car) {
  char name[kModelNameBuffer] = {};
  if (!ReadCarModelName(car, name, sizeof name)) return {};
  return name;
}

void TrafficEngine::ReadCarColours(void* car, uint8_t out[2]) { qor::client::ReadCarColours(car, out); }

bool TrafficEngine::ReadCarState(void* car, VehicleStateData& state) { return qor::client::ReadCarState(car, state); }

uint32_t TrafficEngine::TrafficIdOf(void* entity) { return qor::client::TrafficIdOf(entity); }

std::optional<std::string> TrafficEngine::TrafficModelPath(uintptr_t modelKey) {
  TrafficModelPaths& paths = TrafficModels();
  std::lock_guard lock(paths.lock);
  auto found = paths.paths.find(reinterpret_cast<void*>(modelKey));
  if (found == paths.paths.end()) return std::nullopt;
  return found->second;
}

void* TrafficEngine::CarOfCharacter(void* character) {
  return character != nullptr ? reinterpret_cast<void*>(ReadPtrOrNull(Address(character) + layout::character::kCar))
                              : nullptr;
}

int32_t TrafficEngine::SeatOf(void* car, void* character) { return VehicleSeatOf(car, character); }

void TrafficEngine::AddActivity(void* character, TrafficPedData& entry) {
  void* behaviour = reinterpret_cast<void*>(ReadPtrOrNull(Address(character) + layout::character::kBehaviour));
  void* hands = reinterpret_cast<void*>(ReadPtrOrNull(Address(character) + layout::character::kInventory));
  ActivityRecords& records = Activities();
  std::lock_guard lock(records.lock);
  auto found = records.activities.find(behaviour);
  if (behaviour == nullptr || found == records.activities.end()) return;
  const CharacterActivity& activity = found->second;
  entry.animation = activity.animation;
  entry.animationFlag = static_cast<uint8_t>(activity.animationFlag);
  entry.animationSequence = activity.animationSequence;
  entry.walkStyle = activity.walkStyle;
  auto emptied = records.handsEmptied.find(hands);
  if (emptied != records.handsEmptied.end() && emptied->second >= activity.itemsSequence) return;
  entry.item1 = activity.item1;
  entry.item2 = activity.item2;
}

void TrafficEngine::AddRemoteCharacters(std::set<void*>& into) { players_.AddHeldCharacters(into); }

void* TrafficEngine::FindCarByTrafficId(uint32_t id) { return qor::client::FindCarByTrafficId(id); }

void TrafficEngine::EmptyCar(void* car) { qor::client::EmptyCar(car); }

void TrafficEngine::TakeOutOfCar(void* character) { qor::client::TakeOutOfCar(character); }

int32_t TrafficEngine::DeleteEntities(void* const* entities, size_t count, void* spare) {
  return DeleteGameEntities(entities, count, spare);
}

}  // namespace qor::client
