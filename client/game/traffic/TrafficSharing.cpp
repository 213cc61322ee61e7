#include "client/game/traffic/TrafficSharing.h"

#include <cmath>

#include "client/game/BridgeState.h"
#include "client/game/vehicles/SyncedVehicles.h"
#include "shared/AsciiText.h"
#include "shared/Log.h"

namespace qor::client {

TrafficSharing::TrafficSharing(ITrafficGame& game, SyncedVehicles& vehicles, int64_t awayEveryNs)
    : game_(game), vehicles_(vehicles), awayEveryNs_(awayEveryNs) {}

// The local player's position, when traffic is ours to report at all.
std::optional<Vec3> TrafficSharing::Centre() {
  if (!game_.WorldReady() || !game_.TrafficOn() || !game_.TrafficRoleOurs()) return std::nullopt;
  float m[12];
  void* local = game_.LocalCharacter();
  if (local == nullptr || !game_.ReadEntityMatrix(local, m)) return std::nullopt;
  return Vec3{m[3], m[7], m[11]};
}

void TrafficSharing::CollectCars(std::vector<TrafficCarData>& out) {
  const std::optional<Vec3> centre = Centre();
  if (!centre) return;
  void* cars[kTrafficScanned];
  const size_t count = game_.EnumerateCars(cars, kTrafficScanned);
  const std::set<void*> synced = vehicles_.SyncedCars();
  size_t collected = 0;
  for (size_t i = 0; i < count && collected < kTrafficCarsCollected; ++i) {
    void* car = cars[i];
    float m[12];
    if (!game_.ReadEntityMatrix(car, m)) continue;
    const std::string name = game_.CarModelName(car);
    if (name.empty()) continue;
    if (!WithinTrafficRadius(Vec3{m[3], m[7], m[11]}, *centre) || synced.count(car) != 0) continue;
    TrafficCarData entry;
    entry.id = game_.TrafficIdOf(car);
    entry.model = AsciiLower(name);
    uint8_t colours[2];
    game_.ReadCarColours(car, colours);
    entry.colour1 = colours[0];
    entry.colour2 = colours[1];
    game_.ReadCarState(car, entry.state);
    out.push_back(std::move(entry));
    ++collected;
  }
}

void TrafficSharing::CollectPeds(std::vector<TrafficPedData>& out, int64_t now) {
  const std::optional<Vec3> centre = Centre();
  if (!centre) return;
  void* humans[kTrafficScanned];
  uintptr_t modelKeys[kTrafficScanned];
  const size_t count = game_.EnumerateHumans(humans, modelKeys, kTrafficScanned);
  std::set<void*> others;
  game_.AddRemoteCharacters(others);
  std::map<uint32_t, TrafficPedTrack> tracks;
  size_t collected = 0;
  for (size_t i = 0; i < count && collected < kTrafficPedsCollected; ++i) {
    void* ped = humans[i];
    // Other players' characters are shown here, not made here.
    if (others.count(ped) != 0) continue;
    std::optional<std::string> model;
    if (const std::optional<std::string> path = game_.TrafficModelPath(modelKeys[i]))
      model = TrafficPedModelName(*path);
    if (!model) continue;
    float m[12];
    if (!game_.ReadEntityMatrix(ped, m)) continue;
    const Vec3 position{m[3], m[7], m[11]};
    if (!WithinTrafficRadius(position, *centre)) continue;

    TrafficPedData entry;
    entry.id = game_.TrafficIdOf(ped);
    entry.model = std::move(*model);
    entry.state.position = position;
    entry.state.heading = std::atan2(-m[1], m[5]);
    if (auto seen = pedTracks_.find(entry.id); seen != pedTracks_.end()) {
      const float moved = std::hypot(position.x - seen->second.x, position.y - seen->second.y);
      entry.state.moveState =
          MoveStateOfSpeed(moved, static_cast<double>(now - seen->second.seen) / kNanosecondsPerSecond);
    }
    tracks[entry.id] = TrafficPedTrack{position.x, position.y, position.z, now};
    if (void* car = game_.CarOfCharacter(ped)) {
      const int32_t seat = game_.SeatOf(car, ped);
      entry.state.seat = static_cast<uint8_t>(seat < 0 ? 0 : seat);
      entry.car = game_.TrafficIdOf(car);
      entry.state.moveState = 3;
    }
    game_.AddActivity(ped, entry);
    out.push_back(std::move(entry));
    ++collected;
  }
  pedTracks_ = std::move(tracks);
}

void TrafficSharing::Adopt(uint32_t trafficCar, uint16_t vehicle) {
  void* car = game_.FindCarByTrafficId(trafficCar);
  if (car == nullptr) {
    LogFormat("[client] vehicle {}: our traffic's car is gone already", vehicle);
    return;
  }
  vehicles_.Adopt(vehicle, car);
}

void TrafficSharing::Drop(uint32_t trafficCar) {
  void* car = game_.FindCarByTrafficId(trafficCar);
  if (car == nullptr) return;
  // A car the server made a vehicle of goes with its record; left behind, the record would steer a deleted
  // car and delete it a second time at the stream-out.
  if (const std::optional<uint16_t> vehicle = vehicles_.IdOf(car)) {
    vehicles_.Remove(*vehicle);
    Log("[client] a car of our traffic was taken by another player: ours goes");
    return;
  }
  game_.EmptyCar(car);
  if (game_.DeleteEntities(&car, 1, nullptr) > 0)
    Log("[client] a car of our traffic was taken by another player: ours goes");
}

void TrafficSharing::SendAway(int64_t now) {
  if (game_.TrafficRoleOurs()) return;
  if (now - lastAwayPass_ < awayEveryNs_) return;
  lastAwayPass_ = now;
  void* found[kTrafficSentAway];
  const size_t cars = game_.EnumerateCars(found, kTrafficCarsSentAway);
  const size_t humans = game_.EnumerateHumans(found + cars, nullptr, kTrafficSentAway - cars);
  void* localCar = game_.CarOfCharacter(game_.LocalCharacter());
  // Synced cars and the characters of remote players are type-18 and type-14 entities like the traffic; they
  // are what this client shows of the others, so they stay. A streamed-out player's character stays too: its
  // removal job destroys it.
  std::set<void*> kept = vehicles_.SyncedCars();
  game_.AddRemoteCharacters(kept);
  const std::vector<void*> away = WithoutKept(std::vector<void*>(found, found + cars + humans), kept);
  // The local car stays, and so do the seats of the others' cars: what goes leaves its seat first.
  const std::set<void*> carsFound(found, found + cars);
  for (void* entity : away) {
    if (entity == localCar) continue;
    if (carsFound.count(entity) != 0) {
      game_.EmptyCar(entity);
    } else {
      game_.TakeOutOfCar(entity);
    }
  }
  const int32_t deleted = game_.DeleteEntities(away.data(), away.size(), localCar);
  if (deleted > 0) {
    LogFormat("[client] {} of our own traffic sent away (another player's traffic is shown)", deleted);
  } else if (deleted < 0) {
    Log("[client] sending our traffic away crashed");
  }
}

}  // namespace qor::client
