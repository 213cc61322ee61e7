#pragma once
// Synced vehicles as game cars: the record of each server vehicle id with the car made (or adopted) for it,
// the steering towards the latest received state, the local player's seat, and what the local player's cars
// and the cars made report (entered traffic cars, seat counts). The game calls go through ISyncedVehicleGame,
// so the rules run against any world.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "client/game/GameTypes.h"
#include "client/game/vehicles/SyncedVehicleRules.h"

namespace qor::client {

struct SyncedVehicle {
  std::string model;
  void* wrapper = nullptr;  // the car model request; null after a failure
  void* car = nullptr;
  void* owner = nullptr;  // the local character the car was last made owned by
  uint8_t adopted = 0;    // a car of our own traffic that the server turned into this vehicle
  VehicleStateData initialState;
  Vec3 correctionStep;
  float engine1Target = 0;
  float engine1Smoothed = 0;
  float engine3 = 0;
  float engine4 = 0;
  uint8_t flags = 0;
  uint8_t parked = 0;
  float correctionProgress = 0;
  int64_t correctionStart = 0;
  int64_t correctionEnd = 0;  // 0: no correction running
  Quat lastRotation;
  uint8_t missingLogged = 0;  // the model's failure was logged; the record waits for a new spawn
  uint32_t made = 0;          // which of the cars made or adopted this one is
};

// The latest state the server sent for a vehicle.
struct ReceivedVehicleState {
  VehicleStateData state;
  int64_t received = 0;
  bool consumed = false;
};

// The game calls that synced vehicles need; in the product each one is guarded.
class ISyncedVehicleGame {
 public:
  virtual ~ISyncedVehicleGame() = default;
  // The local character when it passes the identity check, null otherwise.
  virtual void* LocalCharacter() = 0;
  // The car the character sits in, null on foot (and for a null character).
  virtual void* CarOfCharacter(void* character) = 0;
  // -1 when the character sits in none of the car's seats.
  virtual int32_t SeatOf(void* car, void* character) = 0;
  virtual int32_t SeatCount(void* car) = 0;
  // Whether this client makes the traffic.
  virtual bool TrafficRoleOurs() = 0;
  virtual uint32_t TrafficIdOf(void* car) = 0;

  virtual void* RequestCarModel(const std::string& path) = 0;
  // The model once loaded, else null; failed when the request failed (or there is none).
  virtual void* ModelRequestState(void* wrapper, bool& failed) = 0;
  // A car of the loaded model under the name, facing the direction; null when a step failed. step tells how far
  // the game's car creation got (-1 before it began).
  virtual void* CreateCar(void* model, const std::string& name, const Vec3& position, const Vec3& direction,
                          int& step) = 0;
  // Everybody gets out, then the car goes: through the entity table for a car of the game's own traffic,
  // deactivated and destroyed otherwise.
  virtual void RemoveCar(void* car, bool throughEntityTable) = 0;
  // The name of the car's model, empty when it does not read.
  virtual std::string CarModelName(void* car) = 0;
  virtual bool SetEntityName(void* entity, const std::string& name) = 0;

  virtual bool ReadEntityMatrix(void* entity, float matrix[12]) = 0;
  virtual bool ReadCarRotation(void* car, Quat& out) = 0;
  // Position, rotation, velocity, engine values and flags; false when the matrix did not read.
  virtual bool ReadCarState(void* car, VehicleStateData& state) = 0;
  virtual void SetPosition(void* car, const Vec3& position) = 0;
  virtual void SetRotation(void* car, const Quat& rotation) = 0;
  virtual void SetCarVelocity(void* car, const Vec3& velocity) = 0;
  virtual void SetCarEngine1(void* car, float value) = 0;
  virtual void SetCarEngine2(void* car, float value) = 0;
  virtual void SetCarEngine34(void* car, float engine3, float engine4) = 0;
  virtual void SetCarFlags(void* car, uint8_t flags) = 0;

  virtual bool RunLua(const std::string& chunk, std::string& error, std::string* result) = 0;
};

struct SyncedVehicleTimings {
  int64_t seatCheckNs = 1'000'000'000;  // the local seat is asked of the game at most this often per car
  VehicleSteerTimings steer;
};

class SyncedVehicles {
 public:
  // mainLock guards the car map and the received states, which the render thread reads and writes.
  SyncedVehicles(ISyncedVehicleGame& game, std::mutex& mainLock, SyncedVehicleTimings timings = {});
  SyncedVehicles(const SyncedVehicles&) = delete;
  SyncedVehicles& operator=(const SyncedVehicles&) = delete;

  // Render thread. Whether a spawn may be posted at all (a refusal is logged).
  bool AcceptSpawn(uint16_t vehicle, const std::string& model, const VehicleStateData& state);
  // The latest state for the vehicle (main lock); a state that is not all numbers is dropped.
  void PushState(uint16_t vehicle, const VehicleStateData& state, int64_t now);
  // The vehicle id of a synced car (main lock); none for a null or unsynced car.
  std::optional<uint16_t> IdOf(void* car);
  // The local player's synced car and its state while he drives it.
  bool LocalVehicleState(uint16_t& vehicle, VehicleStateData& state);
  uint8_t LocalSeat() const { return localSeat_.load(); }
  // Each list handed over whole under its own lock.
  std::vector<uint32_t> TakeEnteredTrafficCars();
  std::vector<VehicleSeatsData> TakeSeatCounts();

  // Logic thread.
  void OnSpawn(uint16_t vehicle, const std::string& model, const VehicleStateData& state);
  void Remove(uint16_t vehicle);
  // A car of our own traffic becomes the vehicle, unless it is another vehicle already.
  void Adopt(uint16_t vehicle, void* car);
  // Tick step after the remote players: make the cars, steer them, keep the local seat.
  void Update(int64_t now);
  // Tick applier: every car is made the local character's; owned is told each vehicle that changed hands.
  void Own(const std::function<void(uint16_t vehicle)>& owned);
  // The game car of a vehicle, null when it has none yet.
  void* CarOf(uint16_t vehicle) const;
  // Vehicles by id with their game car (null while none).
  std::map<uint16_t, void*> Cars() const;
  // Which of the cars made or adopted the vehicle's car is; none without a record.
  std::optional<uint32_t> CreationOf(uint16_t vehicle) const;
  // The same, 0 while the vehicle has no car.
  uint32_t MadeCarOf(uint16_t vehicle) const;
  // Every synced car (main lock).
  std::set<void*> SyncedCars();

 private:
  bool LocalDrives(void* car);
  void MakeCar(uint16_t vehicle, SyncedVehicle& record);
  void Steer(uint16_t vehicle, SyncedVehicle& record, void* localCar, int64_t now);
  void KeepLocalSeat(void* localCar, int64_t now);

  ISyncedVehicleGame& game_;
  std::mutex& lock_;
  SyncedVehicleTimings timings_;

  // Logic thread.
  std::map<uint16_t, SyncedVehicle> records_;
  uint32_t carsMade_ = 0;  // every car a synced vehicle gets takes the next number
  void* lastLocalCar_ = nullptr;
  int64_t lastLocalCarSeen_ = 0;
  std::atomic<uint8_t> localSeat_{0};

  // Main lock.
  std::map<void*, uint16_t> carIds_;
  std::map<uint16_t, ReceivedVehicleState> states_;

  std::mutex enteredCarsLock_;
  std::vector<uint32_t> enteredTrafficCars_;
  uint32_t lastEnteredTrafficCar_ = 0;

  std::mutex seatCountLock_;
  std::vector<VehicleSeatsData> seatCounts_;
  std::set<std::string> seatCountModelsReported_;
};

}  // namespace qor::client
