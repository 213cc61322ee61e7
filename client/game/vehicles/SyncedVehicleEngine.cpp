#include "client/game/vehicles/SyncedVehicleEngine.h"

#include "client/game/BridgeState.h"
#include "client/game/engine/CarAccess.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/GameLua.h"
#include "client/game/engine/ModelAccess.h"

namespace qor::client {
namespace {

// The game's model descriptor names are short; a longer one is cut here.
constexpr size_t kModelNameBuffer = 40;

}  // namespace

void* SyncedVehicleEngine::LocalCharacter() { return LocalPlayerEntity(); }

void* SyncedVehicleEngine::CarOfCharacter(void* character) {
  return character != nullptr
             ? reinterpret_cast<void*>(ReadPtrOrNull(reinterpret_cast<uintptr_t>(character) + layout::character::kCar))
             : nullptr;
}

int32_t SyncedVehicleEngine::SeatOf(void* car, void* character) { return VehicleSeatOf(car, character); }

int32_t SyncedVehicleEngine::SeatCount(void* car) { return VehicleSeatCount(car); }

bool SyncedVehicleEngine::TrafficRoleOurs() { return Bridge().trafficRoleOurs; }

uint32_t SyncedVehicleEngine::TrafficIdOf(void* car) { return qor::client::TrafficIdOf(car); }

void* SyncedVehicleEngine::RequestCarModel(const std::string& path) { return RequestModelByPath(path.c_str()); }

void* SyncedVehicleEngine::ModelRequestState(void* wrapper, bool& failed) {
  return qor::client::ModelRequestState(wrapper, failed);
}

void* SyncedVehicleEngine::CreateCar(void* model, const std::string& name, const Vec3& position, const Vec3& direction,
                                     int& step) {
  void* modelObject = AllocateModel();
  if (modelObject == nullptr || !CloneModel(modelObject, model, name.c_str())) return nullptr;
  return SpawnGameCar(modelObject, model, name, position, direction, step);
}

void SyncedVehicleEngine::RemoveCar(void* car, bool throughEntityTable) {
  EmptyCar(car);
  if (throughEntityTable) {
    DeleteGameEntities(&car, 1, nullptr);
  } else {
    DeactivateEntity(car);
    DestroyEntity(car);
  }
}

std::string SyncedVehicleEngine::CarModelName(void* car) {
  char name[kModelNameBuffer] = {};
  ReadCarModelName(car, name, sizeof name);
  return name;
}

bool SyncedVehicleEngine::SetEntityName(void* entity, const std::string& name) {
  return qor::client::SetEntityName(entity, name);
}

bool SyncedVehicleEngine::ReadEntityMatrix(void* entity, float matrix[12]) {
  return qor::client::ReadEntityMatrix(entity, matrix);
}

bool SyncedVehicleEngine::ReadCarRotation(void* car, Quat& out) { return qor::client::ReadCarRotation(car, out); }

bool SyncedVehicleEngine::ReadCarState(void* car, VehicleStateData& state) {
  return qor::client::ReadCarState(car, state);
}

void SyncedVehicleEngine::SetPosition(void* car, const Vec3& position) { qor::client::SetPosition(car, position); }

void SyncedVehicleEngine::SetRotation(void* car, const Quat& rotation) { qor::client::SetRotation(car, rotation); }

void SyncedVehicleEngine::SetCarVelocity(void* car, const Vec3& velocity) {
  qor::client::SetCarVelocity(car, velocity);
}

void SyncedVehicleEngine::SetCarEngine1(void* car, float value) { qor::client::SetCarEngine1(car, value); }

void SyncedVehicleEngine::SetCarEngine2(void* car, float value) { qor::client::SetCarEngine2(car, value); }

void SyncedVehicleEngine::SetCarEngine34(void* car, float engine3, float engine4) {
  qor::client::SetCarEngine34(car, engine3, engine4);
}

void SyncedVehicleEngine::SetCarFlags(void* car, uint8_t flags) { qor::client::SetCarFlags(car, flags); }

bool SyncedVehicleEngine::RunLua(const std::string& chunk, std::string& error, std::string* result) {
  return RunGameLua(chunk, error, result);
}

}  // namespace qor::client
