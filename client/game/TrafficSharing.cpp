// GameDE's traffic sharing: the client that makes the traffic reports its cars and characters near the player
// (render thread, guarded reads); the server may turn one of its cars into a synced vehicle or take it away;
// every other client sends its own traffic away once a second (logic thread).

#include <cmath>

#include "client/game/BridgeState.h"
#include "client/game/CarAccess.h"
#include "client/game/EngineAccess.h"
#include "client/game/GameDE.h"
#include "client/game/GameHooks.h"
#include "client/game/GameLayout.h"
#include "client/game/RemotePlayers.h"
#include "client/game/SyncedVehicles.h"
#include "client/game/TrafficRules.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

constexpr size_t kModelNameBuffer = 40;

uintptr_t Address(void* p) { return reinterpret_cast<uintptr_t>(p); }

void* CarOfCharacter(void* character) {
  return character != nullptr ? reinterpret_cast<void*>(ReadPtrOrNull(Address(character) + layout::character::kCar))
                              : nullptr;
}

// The local player's position, when traffic is ours to report at all.
std::optional<Vec3> TrafficCentre() {
  const BridgeState& bridge = Bridge();
  if (!bridge.worldReady || !bridge.traffic || !bridge.trafficRoleOurs) return std::nullopt;
  float m[12];
  void* local = LocalPlayerEntity();
  if (local == nullptr || !ReadEntityMatrix(local, m)) return std::nullopt;
  return Vec3{m[3], m[7], m[11]};
}

std::string Lower(const char* text) {
  std::string out(text);
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

// What the detours saw the character's animation component play and its hands hold.
void AddActivity(void* character, TrafficPedData& entry) {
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

}  // namespace

void GameDE::CollectTrafficCars(std::vector<TrafficCarData>& out) {
  const std::optional<Vec3> centre = TrafficCentre();
  if (!centre) return;
  void* cars[kTrafficScanned];
  const size_t count = EnumerateGameCars(cars, kTrafficScanned);
  const std::set<void*> synced = vehicles->SyncedCars();
  size_t collected = 0;
  for (size_t i = 0; i < count && collected < kTrafficCarsCollected; ++i) {
    void* car = cars[i];
    float m[12];
    char name[kModelNameBuffer];
    if (!ReadEntityMatrix(car, m) || !ReadCarModelName(car, name, sizeof name)) continue;
    if (!WithinTrafficRadius(Vec3{m[3], m[7], m[11]}, *centre) || synced.count(car) != 0) continue;
    TrafficCarData entry;
    entry.id = TrafficIdOf(car);
    entry.model = Lower(name);
    uint8_t colours[2];
    ReadCarColours(car, colours);
    entry.colour1 = colours[0];
    entry.colour2 = colours[1];
    ReadCarState(car, entry.state);
    out.push_back(std::move(entry));
    ++collected;
  }
}

void GameDE::CollectTrafficPeds(std::vector<TrafficPedData>& out) {
  const std::optional<Vec3> centre = TrafficCentre();
  if (!centre) return;
  void* humans[kTrafficScanned];
  uintptr_t modelKeys[kTrafficScanned];
  const size_t count = EnumerateGameHumans(humans, modelKeys, kTrafficScanned);
  const int64_t now = SteadyNow();
  std::set<void*> others;
  remote->AddHeldCharacters(others);
  std::map<uint32_t, TrafficPedTrack> tracks;
  size_t collected = 0;
  for (size_t i = 0; i < count && collected < kTrafficPedsCollected; ++i) {
    void* ped = humans[i];
    // Other players' characters are shown here, not made here.
    if (others.count(ped) != 0) continue;
    std::optional<std::string> model;
    {
      TrafficModelPaths& paths = TrafficModels();
      std::lock_guard lock(paths.lock);
      auto found = paths.paths.find(reinterpret_cast<void*>(modelKeys[i]));
      if (found != paths.paths.end()) model = TrafficPedModelName(found->second);
    }
    if (!model) continue;
    float m[12];
    if (!ReadEntityMatrix(ped, m)) continue;
    const Vec3 position{m[3], m[7], m[11]};
    if (!WithinTrafficRadius(position, *centre)) continue;

    TrafficPedData entry;
    entry.id = TrafficIdOf(ped);
    entry.model = std::move(*model);
    entry.state.position = position;
    entry.state.heading = std::atan2(-m[1], m[5]);
    if (auto seen = trafficPedTracks.find(entry.id); seen != trafficPedTracks.end()) {
      const float moved = std::hypot(position.x - seen->second.x, position.y - seen->second.y);
      entry.state.moveState =
          MoveStateOfSpeed(moved, static_cast<double>(now - seen->second.seen) / kNanosecondsPerSecond);
    }
    tracks[entry.id] = TrafficPedTrack{position.x, position.y, position.z, now};
    if (void* car = CarOfCharacter(ped)) {
      const int32_t seat = VehicleSeatOf(car, ped);
      entry.state.seat = static_cast<uint8_t>(seat < 0 ? 0 : seat);
      entry.car = TrafficIdOf(car);
      entry.state.moveState = 3;
    }
    AddActivity(ped, entry);
    out.push_back(std::move(entry));
    ++collected;
  }
  trafficPedTracks = std::move(tracks);
}

void GameDE::AdoptTrafficCar(uint32_t trafficCar, uint16_t vehicle) {
  Post([this, trafficCar, vehicle] {
    void* car = FindCarByTrafficId(trafficCar);
    if (car == nullptr) {
      LogFormat("[client] vehicle {}: our traffic's car is gone already", vehicle);
      return;
    }
    vehicles->Adopt(vehicle, car);
  });
}

void GameDE::DropTrafficCar(uint32_t trafficCar) {
  Post([this, trafficCar] {
    void* car = FindCarByTrafficId(trafficCar);
    if (car == nullptr) return;
    // A car the server made a vehicle of goes with its record; left behind, the record would steer a deleted
    // car and delete it a second time at the stream-out.
    if (const std::optional<uint16_t> vehicle = SyncedVehicleIdOf(car)) {
      vehicles->Remove(*vehicle);
      Log("[client] a car of our traffic was taken by another player: ours goes");
      return;
    }
    EmptyCar(car);
    if (DeleteGameEntities(&car, 1, nullptr) > 0)
      Log("[client] a car of our traffic was taken by another player: ours goes");
  });
}

void GameDE::SendOwnTrafficAway(int64_t now) {
  if (Bridge().trafficRoleOurs) return;
  if (now - lastTrafficAwayPass < kTrafficAwayEveryNs) return;
  lastTrafficAwayPass = now;
  void* found[kTrafficSentAway];
  const size_t cars = EnumerateGameCars(found, kTrafficCarsSentAway);
  const size_t humans = EnumerateGameHumans(found + cars, nullptr, kTrafficSentAway - cars);
  void* localCar = CarOfCharacter(LocalPlayerEntity());
  // Synced cars and the characters of remote players are type-18 and type-14 entities like the traffic; they
  // are what this client shows of the others, so they stay. A streamed-out player's character stays too: its
  // removal job destroys it.
  std::set<void*> kept = vehicles->SyncedCars();
  remote->AddHeldCharacters(kept);
  const std::vector<void*> away = WithoutKept(std::vector<void*>(found, found + cars + humans), kept);
  // The local car stays, and so do the seats of the others' cars: what goes leaves its seat first.
  const std::set<void*> carsFound(found, found + cars);
  for (void* entity : away) {
    if (entity == localCar) continue;
    if (carsFound.count(entity) != 0) {
      EmptyCar(entity);
    } else {
      TakeOutOfCar(entity);
    }
  }
  const int32_t deleted = DeleteGameEntities(away.data(), away.size(), localCar);
  if (deleted > 0) {
    LogFormat("[client] {} of our own traffic sent away (another player's traffic is shown)", deleted);
  } else if (deleted < 0) {
    Log("[client] sending our traffic away crashed");
  }
}

}  // namespace qor::client
