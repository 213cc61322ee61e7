#pragma once
// Traffic sharing: the client that makes the traffic reports its cars and characters near the player; the
// server may turn one of its cars into a synced vehicle or take it away; every other client sends its own
// traffic away. The game calls go through ITrafficGame, so the rules run against any world.

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/game/GameTypes.h"
#include "client/game/traffic/TrafficRules.h"

namespace qor::client {

class SyncedVehicles;

// A traffic character's place at the last collection.
struct TrafficPedTrack {
  float x = 0, y = 0, z = 0;
  int64_t seen = 0;
};

// The game calls (and the bridge's state) that traffic sharing needs; in the product each read is guarded.
class ITrafficGame {
 public:
  virtual ~ITrafficGame() = default;
  virtual bool WorldReady() = 0;
  virtual bool TrafficOn() = 0;
  // Whether this client makes the traffic.
  virtual bool TrafficRoleOurs() = 0;
  // The local character when it passes the identity check, null otherwise.
  virtual void* LocalCharacter() = 0;
  virtual bool ReadEntityMatrix(void* entity, float matrix[12]) = 0;
  // Active game cars, and game characters with their model keys (keys may be null), up to max.
  virtual size_t EnumerateCars(void** out, size_t max) = 0;
  virtual size_t EnumerateHumans(void** out, uintptr_t* modelKeys, size_t max) = 0;
  // The name of the car's model, empty when it does not read.
  virtual std::string CarModelName(void* car) = 0;
  virtual void ReadCarColours(void* car, uint8_t out[2]) = 0;
  virtual bool ReadCarState(void* car, VehicleStateData& state) = 0;
  virtual uint32_t TrafficIdOf(void* entity) = 0;
  // The package the game's traffic loaded the model of that key from; none for a model it did not load.
  virtual std::optional<std::string> TrafficModelPath(uintptr_t modelKey) = 0;
  // The car the character sits in, null on foot (and for a null character).
  virtual void* CarOfCharacter(void* character) = 0;
  // -1 when the character sits in none of the car's seats.
  virtual int32_t SeatOf(void* car, void* character) = 0;
  // What the detours saw the character's animation component play and its hands hold.
  virtual void AddActivity(void* character, TrafficPedData& entry) = 0;
  // The characters of remote players shown here, also one whose removal has not run yet.
  virtual void AddRemoteCharacters(std::set<void*>& into) = 0;
  virtual void* FindCarByTrafficId(uint32_t id) = 0;
  virtual void EmptyCar(void* car) = 0;
  virtual void TakeOutOfCar(void* character) = 0;
  // Hands every entity but spare to the entity table's delete call: how many went, -1 on a fault.
  virtual int32_t DeleteEntities(void* const* entities, size_t count, void* spare) = 0;
};

class TrafficSharing {
 public:
  TrafficSharing(ITrafficGame& game, SyncedVehicles& vehicles, int64_t awayEveryNs = kTrafficAwayEveryNs);
  TrafficSharing(const TrafficSharing&) = delete;
  TrafficSharing& operator=(const TrafficSharing&) = delete;

  // Render thread; the characters from one thread only (the tracks are theirs).
  void CollectCars(std::vector<TrafficCarData>& out);
  void CollectPeds(std::vector<TrafficPedData>& out, int64_t now);

  // Logic thread.
  void Adopt(uint32_t trafficCar, uint16_t vehicle);
  void Drop(uint32_t trafficCar);
  // Tick applier: without the role, at most once per interval.
  void SendAway(int64_t now);

 private:
  std::optional<Vec3> Centre();

  ITrafficGame& game_;
  SyncedVehicles& vehicles_;
  int64_t awayEveryNs_;
  std::map<uint32_t, TrafficPedTrack> pedTracks_;
  int64_t lastAwayPass_ = 0;
};

}  // namespace qor::client
