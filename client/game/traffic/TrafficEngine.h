#pragma once
// The game calls of traffic sharing, each read under the engine guard, and the detours' records it reads.

#include "client/game/traffic/TrafficSharing.h"

namespace qor::client {

class RemotePlayers;

class TrafficEngine : public ITrafficGame {
 public:
  explicit TrafficEngine(RemotePlayers& players) : players_(players) {}

  bool WorldReady() override;
  bool TrafficOn() override;
  bool TrafficRoleOurs() override;
  void* LocalCharacter() override;
  bool ReadEntityMatrix(void* entity, float matrix[12]) override;
  size_t EnumerateCars(void** out, size_t max) override;
  size_t EnumerateHumans(void** out, uintptr_t* modelKeys, size_t max) override;
  std::string CarModelName(void* car) override;
  void ReadCarColours(void* car, uint8_t out[2]) override;
  bool ReadCarState(void* car, VehicleStateData& state) override;
  uint32_t TrafficIdOf(void* entity) override;
  std::optional<std::string> TrafficModelPath(uintptr_t modelKey) override;
  void* CarOfCharacter(void* character) override;
  int32_t SeatOf(void* car, void* character) override;
  void AddActivity(void* character, TrafficPedData& entry) override;
  void AddRemoteCharacters(std::set<void*>& into) override;
  void* FindCarByTrafficId(uint32_t id) override;
  void EmptyCar(void* car) override;
  void TakeOutOfCar(void* character) override;
  int32_t DeleteEntities(void* const* entities, size_t count, void* spare) override;

 private:
  RemotePlayers& players_;
};

}  // namespace qor::client
