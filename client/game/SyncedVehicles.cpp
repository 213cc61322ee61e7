// GameDE's synced vehicles: the render thread stores the latest states and posts spawns and removals; the logic
// thread makes each vehicle's car, steers it towards the latest state and keeps the local player's seat.

#include "client/game/SyncedVehicles.h"

#include <cmath>

#include "client/game/BridgeState.h"
#include "client/game/CarAccess.h"
#include "client/game/EngineAccess.h"
#include "client/game/GameDE.h"
#include "client/game/GameLayout.h"
#include "client/game/GameLua.h"
#include "client/game/ModelAccess.h"
#include "client/game/ModelNameRule.h"
#include "client/game/RemotePlayerRules.h"
#include "client/game/SyncedVehicleRules.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

constexpr int64_t kSeatCheckNs = kNanosecondsPerSecond;
const VehicleSteerTimings kSteer;

void* CarOfCharacter(void* character) {
  return character != nullptr
             ? reinterpret_cast<void*>(ReadPtrOrNull(reinterpret_cast<uintptr_t>(character) + layout::character::kCar))
             : nullptr;
}

// The driver's seat is seat 0; a seat that does not read counts as driving, as before seats were known.
bool LocalDrives(void* car) {
  const int32_t seat = VehicleSeatOf(car, LocalPlayerEntity());
  return seat <= 0;
}

std::string VehicleName(uint16_t vehicle) { return fmt::format("qor_vehicle_{}", vehicle); }

}  // namespace

void GameDE::SpawnVehicle(uint16_t vehicle, const std::string& model, const VehicleStateData& state) {
  // The name becomes part of a game package path.
  if (!IsModelName(model)) {
    LogFormat("[client] vehicle {}: '{}' is not a model name", vehicle, model);
    return;
  }
  // A car made at no number, or steered by one, is lost to the game's physics.
  if (!IsFiniteVehicleState(state)) {
    LogFormat("[client] vehicle {}: not spawned, its state is not a number", vehicle);
    return;
  }
  Post([this, vehicle, model, state] {
    auto found = syncedVehicles.find(vehicle);
    if (found != syncedVehicles.end()) {
      if (found->second.adopted != 0) return;
      if (found->second.car != nullptr) {
        void* car = found->second.car;
        EmptyCar(car);
        DeactivateEntity(car);
        DestroyEntity(car);
        std::lock_guard lock(mainLock);
        syncedCarIds.erase(car);
      }
    }
    SyncedVehicle record;
    record.model = model;
    record.wrapper = RequestModelByPath(CarModelPath(model).c_str());
    record.initialState = state;
    syncedVehicles[vehicle] = std::move(record);
    LogFormat("[client] vehicle {} ({}) loading", vehicle, model);
  });
}

void GameDE::UpdateVehicle(uint16_t vehicle, const VehicleStateData& state) {
  // The last state of numbers stays.
  if (!IsFiniteVehicleState(state)) return;
  std::lock_guard lock(mainLock);
  vehicleStates[vehicle] = ReceivedVehicleState{state, SteadyNow(), false};
}

void GameDE::DespawnVehicle(uint16_t vehicle) {
  Post([this, vehicle] { RemoveSyncedVehicle(vehicle); });
}

void GameDE::RemoveSyncedVehicle(uint16_t vehicle) {
  auto found = syncedVehicles.find(vehicle);
  if (found == syncedVehicles.end()) return;
  void* car = found->second.car;
  if (car != nullptr) {
    EmptyCar(car);
    // An adopted car is the game's own traffic: only the entity table may take it away.
    if (found->second.adopted != 0) {
      DeleteGameEntities(&car, 1, nullptr);
    } else {
      DeactivateEntity(car);
      DestroyEntity(car);
    }
  }
  {
    std::lock_guard lock(mainLock);
    if (car != nullptr) syncedCarIds.erase(car);
    vehicleStates.erase(vehicle);
  }
  syncedVehicles.erase(found);
  LogFormat("[client] vehicle {} removed", vehicle);
}

std::optional<uint16_t> GameDE::SyncedVehicleIdOf(void* car) {
  if (car == nullptr) return std::nullopt;
  std::lock_guard lock(mainLock);
  auto found = syncedCarIds.find(car);
  if (found == syncedCarIds.end()) return std::nullopt;
  return found->second;
}

void* GameDE::CarOfSyncedVehicle(uint16_t vehicle) {
  auto found = syncedVehicles.find(vehicle);
  return found != syncedVehicles.end() ? found->second.car : nullptr;
}

void GameDE::UpdateVehicles(int64_t now) {
  void* local = LocalPlayerEntity();
  void* localCar = CarOfCharacter(local);
  if (local != nullptr && localCar == nullptr) {
    std::lock_guard lock(enteredCarsLock);
    lastEnteredTrafficCar = 0;
  } else if (localCar != nullptr && Bridge().trafficRoleOurs && !SyncedVehicleIdOf(localCar)) {
    const uint32_t id = TrafficIdOf(localCar);
    std::lock_guard lock(enteredCarsLock);
    if (id != lastEnteredTrafficCar) {
      lastEnteredTrafficCar = id;
      enteredTrafficCars.push_back(id);
    }
  }
  KeepLocalSeat(localCar, now);
  for (auto& [vehicle, record] : syncedVehicles) {
    if (record.car == nullptr) MakeSyncedCar(vehicle, record);
    if (record.car != nullptr) SteerSyncedVehicle(vehicle, record, localCar, now);
  }
}

void GameDE::MakeSyncedCar(uint16_t vehicle, SyncedVehicle& record) {
  // A model that is missing or a car the game would not make stays so until the server spawns it again.
  if (record.missingLogged != 0) return;
  bool failed = false;
  void* model = ModelRequestState(record.wrapper, failed);
  if (failed) {
    LogFormat("[client] vehicle {}: model {} doesn't exist", vehicle, record.model);
    record.wrapper = nullptr;
    record.missingLogged = 1;
    return;
  }
  if (model == nullptr) return;
  int step = -1;
  void* car = nullptr;
  const std::string name = VehicleName(vehicle);
  void* modelObject = AllocateModel();
  if (modelObject != nullptr && CloneModel(modelObject, model, name.c_str())) {
    const Vec3 direction = HeadingToRotation(HeadingOfRotation(record.initialState.rotation));
    car = SpawnGameCar(modelObject, model, name, record.initialState.position, direction, step);
  }
  if (car == nullptr) {
    LogFormat("[client] vehicle {}: creating it failed (step {})", vehicle, step);
    record.wrapper = nullptr;
    record.missingLogged = 1;
    return;
  }
  LogFormat("[client] vehicle {} ({}) is in the world", vehicle, record.model);
  record.car = car;
  record.made = ++syncedCarsMade;
  record.owner = nullptr;
  const bool firstOfModel = [&] {
    std::lock_guard lock(seatCountLock);
    return seatCountModelsReported.insert(record.model).second;
  }();
  if (firstOfModel) {
    const int32_t seats = VehicleSeatCount(car);
    if (seats > 0) {
      std::lock_guard lock(seatCountLock);
      seatCounts.push_back({vehicle, static_cast<uint16_t>(seats)});
    }
  }
  std::lock_guard lock(mainLock);
  syncedCarIds[car] = vehicle;
}

void GameDE::SteerSyncedVehicle(uint16_t vehicle, SyncedVehicle& r, void* localCar, int64_t now) {
  void* car = r.car;
  // The local player drives this one; its state goes the other way. What others report of it meanwhile is older
  // than where he leaves it: steering from that after he got out would take the car back. A passenger's car is
  // driven by someone else and follows that driver's states.
  if (car == localCar && LocalDrives(car)) {
    {
      std::lock_guard lock(mainLock);
      vehicleStates.erase(vehicle);
    }
    r.correctionEnd = 0;
    r.parked = 0;
    return;
  }
  VehicleStateData s;
  bool fresh = false;
  {
    std::lock_guard lock(mainLock);
    auto found = vehicleStates.find(vehicle);
    if (found == vehicleStates.end()) return;
    fresh = !found->second.consumed;
    found->second.consumed = true;
    s = found->second.state;
  }
  float m[12];
  Quat current;
  if (!ReadEntityMatrix(car, m) || !ReadCarRotation(car, current)) return;
  const Vec3 c{m[3], m[7], m[11]};

  if (fresh) {
    const VehicleStep step = PlanVehicleStep(s, c, r.parked != 0, kSteer);
    if (step.place) {
      SetPosition(car, s.position);
      SetRotation(car, s.rotation);
      SetCarVelocity(car, s.velocity);
      // The car now stands as the state says; blending from where it stood would turn it back.
      current = s.rotation;
    } else if (step.setVelocity) {
      SetCarVelocity(car, step.velocity);
    }
    if (step.stopCorrection) r.correctionEnd = 0;
    r.parked = step.parked ? 1 : 0;
    if (step.startCorrection) {
      r.correctionStep = step.correctionStep;
      r.correctionStart = now;
      r.correctionEnd = now + kSteer.correctionNs;
      r.correctionProgress = 0;
    }
    r.lastRotation = s.rotation;
    r.engine1Target = s.engine[0];
    r.engine3 = s.engine[2];
    r.engine4 = s.engine[3];
    r.flags = s.flags;
    SetCarEngine2(car, s.engine[1]);
  }

  r.engine1Smoothed += (r.engine1Target - r.engine1Smoothed) * kSteer.engineSmoothing;
  SetCarEngine1(car, r.engine1Smoothed);
  SetCarEngine34(car, r.engine3, r.engine4);
  SetCarFlags(car, r.flags);

  if (std::optional<Quat> turned = BlendRotation(current, r.lastRotation, kSteer.rotationSmoothing))
    SetRotation(car, *turned);

  if (r.correctionEnd != 0) {
    const CorrectionTick tick = AdvanceCorrection(now, r.correctionStart, r.correctionEnd, r.correctionProgress);
    r.correctionProgress = tick.progress;
    if (tick.done) r.correctionEnd = 0;
    if (tick.step > 0) {
      SetPosition(car, Vec3{c.x + tick.step * r.correctionStep.x, c.y + tick.step * r.correctionStep.y,
                            c.z + tick.step * r.correctionStep.z});
    }
  }
}

void GameDE::KeepLocalSeat(void* localCar, int64_t now) {
  const std::optional<uint16_t> vehicle = SyncedVehicleIdOf(localCar);
  if (!vehicle) {
    lastLocalCar = nullptr;
    return;
  }
  if (localCar == lastLocalCar && now < lastLocalCarSeen) return;
  lastLocalCar = localCar;
  lastLocalCarSeen = now + kSeatCheckNs;
  const std::string chunk = fmt::format(
      "local c = game.entitywrapper:GetEntityByName(\"qor_vehicle_{}\") return c and c:GetActualPlayerSeatIndex()",
      *vehicle);
  std::string error, result;
  const bool ok = RunGameLua(chunk, error, &result);
  if (ok && !result.empty()) {
    const std::optional<GameSeat> seat = ParseGameSeat(result);
    if (!seat) return;
    if (seat->seat != localSeat.load())
      LogFormat("[client] seat {} in vehicle {} (game says {})", seat->seat, *vehicle, seat->gameNumber);
    localSeat.store(seat->seat);
    return;
  }
  if (!error.empty()) LogFormat("[client] seat: {}", error);
}

void GameDE::OwnSyncedCar() {
  void* local = LocalPlayerEntity();
  if (local == nullptr) return;
  for (auto& [vehicle, record] : syncedVehicles) {
    if (record.car == nullptr || record.owner == local) continue;
    record.owner = local;
    const std::string chunk = fmt::format(
        "local c = game.entitywrapper:GetEntityByName(\"qor_vehicle_{}\") if c then "
        "game.game:GetActivePlayer():MakeCarOwnership(c) c:UnlockEntryPoints() c:SetDespawnImmunity(true) end",
        vehicle);
    std::string error;
    if (!RunGameLua(chunk, error)) LogFormat("[client] vehicle {}: owning it: {}", vehicle, error);
    // The car's stored natives run again on it.
    ForgetEntityNativesEntity(fmt::format("vehicle:{}", vehicle));
  }
}

bool GameDE::GetLocalVehicleState(uint16_t& vehicle, VehicleStateData& state) {
  void* car = CarOfCharacter(LocalPlayerEntity());
  const std::optional<uint16_t> id = SyncedVehicleIdOf(car);
  // A passenger's car is where the driver's states put it, a moment late: sent back, it would pull the car
  // behind the driver for everyone else.
  if (!id || !LocalDrives(car)) return false;
  VehicleStateData read = state;
  if (!ReadCarState(car, read)) return false;
  vehicle = *id;
  state = read;
  return true;
}

}  // namespace qor::client
