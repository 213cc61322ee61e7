#pragma once
// The game calls of synced vehicles, each under the engine guard.

#include "client/game/vehicles/SyncedVehicles.h"

namespace qor::client {

class SyncedVehicleEngine : public ISyncedVehicleGame {
 public:
  void* LocalCharacter() override;
  void* CarOfCharacter(void* character) override;
  int32_t SeatOf(void* car, void* character) override;
  int32_t SeatCount(void* car) override;
  bool TrafficRoleOurs() override;
  uint32_t TrafficIdOf(void* car) override;
  void* RequestCarModel(const std::string& path) override;
  void* ModelRequestState(void* wrapper, bool& failed) override;
  void* CreateCar(void* model, const std::string& name, const Vec3& position, const Vec3& direction,
                  int& step) override;
  void RemoveCar(void* car, bool throughEntityTable) override;
  std::string CarModelName(void* car) override;
  bool SetEntityName(void* entity, const std::string& name) override;
  bool ReadEntityMatrix(void* entity, float matrix[12]) override;
  bool ReadCarRotation(void* car, Quat& out) override;
  bool ReadCarState(void* car, VehicleStateData& state) override;
  void SetPosition(void* car, const Vec3& position) override;
  void SetRotation(void* car, const Quat& rotation) override;
  void SetCarVelocity(void* car, const Vec3& velocity) override;
  void SetCarEngine1(void* car, float value) override;
  void SetCarEngine2(void* car, float value) override;
  void SetCarEngine34(void* car, float engine3, float engine4) override;
  void SetCarFlags(void* car, uint8_t flags) override;
  bool RunLua(const std::string& chunk, std::string& error, std::string* result) override;
};

}  // namespace qor::client
