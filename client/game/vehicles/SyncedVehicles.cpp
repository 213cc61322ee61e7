#include "client/game/vehicles/SyncedVehicles.h"

#include <fmt/format.h>

#include "client/game/combat/LocalEvents.h"
#include "client/game/engine/ModelNameRule.h"
#include "client/game/remote/RemotePlayerRules.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

std::string VehicleName(uint16_t vehicle) { return fmt::format("qor_vehicle_{}", vehicle); }

}  // namespace

SyncedVehicles::SyncedVehicles(ISyncedVehicleGame& game, std::mutex& mainLock, SyncedVehicleTimings timings)
    : game_(game), lock_(mainLock), timings_(timings) {}

bool SyncedVehicles::AcceptSpawn(uint16_t vehicle, const std::string& model, const VehicleStateData& state) {
  // The name becomes part of a game package path.
  if (!IsModelName(model)) {
    LogFormat("[client] vehicle {}: '{}' is not a model name", vehicle, model);
    return false;
  }
  // A car made at no number, or steered by one, is lost to the game's physics.
  if (!IsFiniteVehicleState(state)) {
    LogFormat("[client] vehicle {}: not spawned, its state is not a number", vehicle);
    return false;
  }
  return true;
}

void SyncedVehicles::PushState(uint16_t vehicle, const VehicleStateData& state, int64_t now) {
  // The last state of numbers stays.
  if (!IsFiniteVehicleState(state)) return;
  std::lock_guard lock(lock_);
  states_[vehicle] = ReceivedVehicleState{state, now, false};
}

std::optional<uint16_t> SyncedVehicles::IdOf(void* car) {
  if (car == nullptr) return std::nullopt;
  std::lock_guard lock(lock_);
  auto found = carIds_.find(car);
  if (found == carIds_.end()) return std::nullopt;
  return found->second;
}

std::set<void*> SyncedVehicles::SyncedCars() {
  std::set<void*> cars;
  std::lock_guard lock(lock_);
  for (const auto& [car, id] : carIds_) cars.insert(car);
  return cars;
}

std::vector<uint32_t> SyncedVehicles::TakeEnteredTrafficCars() {
  return TakeAll(enteredCarsLock_, enteredTrafficCars_);
}

std::vector<VehicleSeatsData> SyncedVehicles::TakeSeatCounts() { return TakeAll(seatCountLock_, seatCounts_); }

void* SyncedVehicles::CarOf(uint16_t vehicle) const {
  auto found = records_.find(vehicle);
  return found != records_.end() ? found->second.car : nullptr;
}

std::map<uint16_t, void*> SyncedVehicles::Cars() const {
  std::map<uint16_t, void*> cars;
  for (const auto& [id, record] : records_) cars.emplace(id, record.car);
  return cars;
}

std::optional<uint32_t> SyncedVehicles::CreationOf(uint16_t vehicle) const {
  auto found = records_.find(vehicle);
  if (found == records_.end()) return std::nullopt;
  return found->second.made;
}

uint32_t SyncedVehicles::MadeCarOf(uint16_t vehicle) const {
  return CarOf(vehicle) != nullptr ? CreationOf(vehicle).value_or(0) : 0;
}

// The driver's seat is seat 0; a seat that does not read counts as driving, as before seats were known.
bool SyncedVehicles::LocalDrives(void* car) {
  const int32_t seat = game_.SeatOf(car, game_.LocalCharacter());
  return seat <= 0;
}

void SyncedVehicles::OnSpawn(uint16_t vehicle, const std::string& model, const VehicleStateData& state) {
  auto found = records_.find(vehicle);
  if (found != records_.end()) {
    if (found->second.adopted != 0) return;
    if (found->second.car != nullptr) {
      void* car = found->second.car;
      game_.RemoveCar(car, false);
      std::lock_guard lock(lock_);
      carIds_.erase(car);
    }
  }
  SyncedVehicle record;
  record.model = model;
  record.wrapper = game_.RequestCarModel(CarModelPath(model));
  record.initialState = state;
  records_[vehicle] = std::move(record);
  LogFormat("[client] vehicle {} ({}) loading", vehicle, model);
}

void SyncedVehicles::Remove(uint16_t vehicle) {
  auto found = records_.find(vehicle);
  if (found == records_.end()) return;
  void* car = found->second.car;
  // An adopted car is the game's own traffic: only the entity table may take it away.
  if (car != nullptr) game_.RemoveCar(car, found->second.adopted != 0);
  {
    std::lock_guard lock(lock_);
    if (car != nullptr) carIds_.erase(car);
    states_.erase(vehicle);
  }
  records_.erase(found);
  LogFormat("[client] vehicle {} removed", vehicle);
}

void SyncedVehicles::Adopt(uint16_t vehicle, void* car) {
  // One car is one vehicle: two records of it would both steer it and both delete it.
  if (const std::optional<uint16_t> already = IdOf(car); already && *already != vehicle) {
    LogFormat("[client] vehicle {}: that car is vehicle {} already", vehicle, *already);
    return;
  }
  // A vehicle the id named before would lose its car to nobody: it goes first, as a stream-out takes it.
  if (auto old = records_.find(vehicle); old != records_.end() && old->second.car != car) Remove(vehicle);
  const std::string name = game_.CarModelName(car);
  game_.SetEntityName(car, VehicleName(vehicle));
  SyncedVehicle record;
  record.model = name;
  record.car = car;
  record.made = ++carsMade_;
  record.adopted = 1;
  records_[vehicle] = std::move(record);
  {
    std::lock_guard lock(lock_);
    carIds_[car] = vehicle;
  }
  LogFormat("[client] our traffic's {} is vehicle {} now", name, vehicle);
}

void SyncedVehicles::Update(int64_t now) {
  void* local = game_.LocalCharacter();
  void* localCar = game_.CarOfCharacter(local);
  if (local != nullptr && localCar == nullptr) {
    std::lock_guard lock(enteredCarsLock_);
    lastEnteredTrafficCar_ = 0;
  } else if (localCar != nullptr && game_.TrafficRoleOurs() && !IdOf(localCar)) {
    const uint32_t id = game_.TrafficIdOf(localCar);
    std::lock_guard lock(enteredCarsLock_);
    if (id != lastEnteredTrafficCar_) {
      lastEnteredTrafficCar_ = id;
      enteredTrafficCars_.push_back(id);
    }
  }
  KeepLocalSeat(localCar, now);
  for (auto& [vehicle, record] : records_) {
    if (record.car == nullptr) MakeCar(vehicle, record);
    if (record.car != nullptr) Steer(vehicle, record, localCar, now);
  }
}

void SyncedVehicles::MakeCar(uint16_t vehicle, SyncedVehicle& record) {
  // A model that is missing or a car the game would not make stays so until the server spawns it again.
  if (record.missingLogged != 0) return;
  bool failed = false;
  void* model = game_.ModelRequestState(record.wrapper, failed);
  if (failed) {
    LogFormat("[client] vehicle {}: model {} doesn't exist", vehicle, record.model);
    record.wrapper = nullptr;
    record.missingLogged = 1;
    return;
  }
  if (model == nullptr) return;
  int step = -1;
  const Vec3 direction = HeadingToRotation(HeadingOfRotation(record.initialState.rotation));
  void* car = game_.CreateCar(model, VehicleName(vehicle), record.initialState.position, direction, step);
  if (car == nullptr) {
    LogFormat("[client] vehicle {}: creating it failed (step {})", vehicle, step);
    record.wrapper = nullptr;
    record.missingLogged = 1;
    return;
  }
  LogFormat("[client] vehicle {} ({}) is in the world", vehicle, record.model);
  record.car = car;
  record.made = ++carsMade_;
  record.owner = nullptr;
  const bool firstOfModel = [&] {
    std::lock_guard lock(seatCountLock_);
    return seatCountModelsReported_.insert(record.model).second;
  }();
  if (firstOfModel) {
    const int32_t seats = game_.SeatCount(car);
    if (seats > 0) {
      std::lock_guard lock(seatCountLock_);
      seatCounts_.push_back({vehicle, static_cast<uint16_t>(seats)});
    }
  }
  std::lock_guard lock(lock_);
  carIds_[car] = vehicle;
}

void SyncedVehicles::Steer(uint16_t vehicle, SyncedVehicle& r, void* localCar, int64_t now) {
  void* car = r.car;
  // The local player drives this one; its state goes the other way. What others report of it meanwhile is older
  // than where he leaves it: steering from that after he got out would take the car back. A passenger's car is
  // driven by someone else and follows that driver's states.
  if (car == localCar && LocalDrives(car)) {
    {
      std::lock_guard lock(lock_);
      states_.erase(vehicle);
    }
    r.correctionEnd = 0;
    r.parked = 0;
    return;
  }
  VehicleStateData s;
  bool fresh = false;
  {
    std::lock_guard lock(lock_);
    auto found = states_.find(vehicle);
    if (found == states_.end()) return;
    fresh = !found->second.consumed;
    found->second.consumed = true;
    s = found->second.state;
  }
  float m[12];
  Quat current;
  if (!game_.ReadEntityMatrix(car, m) || !game_.ReadCarRotation(car, current)) return;
  const Vec3 c{m[3], m[7], m[11]};
  const VehicleSteerTimings& steer = timings_.steer;

  if (fresh) {
    const VehicleStep step = PlanVehicleStep(s, c, r.parked != 0, steer);
    if (step.place) {
      game_.SetPosition(car, s.position);
      game_.SetRotation(car, s.rotation);
      game_.SetCarVelocity(car, s.velocity);
      // The car now stands as the state says; blending from where it stood would turn it back.
      current = s.rotation;
    } else if (step.setVelocity) {
      game_.SetCarVelocity(car, step.velocity);
    }
    if (step.stopCorrection) r.correctionEnd = 0;
    r.parked = step.parked ? 1 : 0;
    if (step.startCorrection) {
      r.correctionStep = step.correctionStep;
      r.correctionStart = now;
      r.correctionEnd = now + steer.correctionNs;
      r.correctionProgress = 0;
    }
    r.lastRotation = s.rotation;
    r.engine1Target = s.engine[0];
    r.engine3 = s.engine[2];
    r.engine4 = s.engine[3];
    r.flags = s.flags;
    game_.SetCarEngine2(car, s.engine[1]);
  }

  r.engine1Smoothed += (r.engine1Target - r.engine1Smoothed) * steer.engineSmoothing;
  game_.SetCarEngine1(car, r.engine1Smoothed);
  game_.SetCarEngine34(car, r.engine3, r.engine4);
  game_.SetCarFlags(car, r.flags);

  if (std::optional<Quat> turned = BlendRotation(current, r.lastRotation, steer.rotationSmoothing))
    game_.SetRotation(car, *turned);

  if (r.correctionEnd != 0) {
    const CorrectionTick tick = AdvanceCorrection(now, r.correctionStart, r.correctionEnd, r.correctionProgress);
    r.correctionProgress = tick.progress;
    if (tick.done) r.correctionEnd = 0;
    if (tick.step > 0) {
      game_.SetPosition(car, Vec3{c.x + tick.step * r.correctionStep.x, c.y + tick.step * r.correctionStep.y,
                                  c.z + tick.step * r.correctionStep.z});
    }
  }
}

void SyncedVehicles::KeepLocalSeat(void* localCar, int64_t now) {
  const std::optional<uint16_t> vehicle = IdOf(localCar);
  if (!vehicle) {
    lastLocalCar_ = nullptr;
    return;
  }
  if (localCar == lastLocalCar_ && now < lastLocalCarSeen_) return;
  lastLocalCar_ = localCar;
  lastLocalCarSeen_ = now + timings_.seatCheckNs;
  const std::string chunk = fmt::format(
      "local c = game.entitywrapper:GetEntityByName(\"qor_vehicle_{}\") return c and c:GetActualPlayerSeatIndex()",
      *vehicle);
  std::string error, result;
  const bool ok = game_.RunLua(chunk, error, &result);
  if (ok && !result.empty()) {
    const std::optional<GameSeat> seat = ParseGameSeat(result);
    if (!seat) return;
    if (seat->seat != localSeat_.load())
      LogFormat("[client] seat {} in vehicle {} (game says {})", seat->seat, *vehicle, seat->gameNumber);
    localSeat_.store(seat->seat);
    return;
  }
  if (!error.empty()) LogFormat("[client] seat: {}", error);
}

void SyncedVehicles::Own(const std::function<void(uint16_t vehicle)>& owned) {
  void* local = game_.LocalCharacter();
  if (local == nullptr) return;
  for (auto& [vehicle, record] : records_) {
    if (record.car == nullptr || record.owner == local) continue;
    record.owner = local;
    const std::string chunk = fmt::format(
        "local c = game.entitywrapper:GetEntityByName(\"qor_vehicle_{}\") if c then "
        "game.game:GetActivePlayer():MakeCarOwnership(c) c:UnlockEntryPoints() c:SetDespawnImmunity(true) end",
        vehicle);
    std::string error;
    if (!game_.RunLua(chunk, error, nullptr)) LogFormat("[client] vehicle {}: owning it: {}", vehicle, error);
    owned(vehicle);
  }
}

bool SyncedVehicles::LocalVehicleState(uint16_t& vehicle, VehicleStateData& state) {
  void* car = game_.CarOfCharacter(game_.LocalCharacter());
  const std::optional<uint16_t> id = IdOf(car);
  // A passenger's car is where the driver's states put it, a moment late: sent back, it would pull the car
  // behind the driver for everyone else.
  if (!id || !LocalDrives(car)) return false;
  VehicleStateData read = state;
  if (!game_.ReadCarState(car, read)) return false;
  vehicle = *id;
  state = read;
  return true;
}

}  // namespace qor::client
