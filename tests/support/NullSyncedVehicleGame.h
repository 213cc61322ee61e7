#pragma once
// The synced cars' game calls doing nothing: each test world derives from it and overrides only what it watches.

#include <string>

#include "client/game/vehicles/SyncedVehicles.h"

namespace qor::test {

class NullSyncedVehicleGame : public client::ISyncedVehicleGame {
 public:
  void* LocalCharacter() override { return nullptr; }
  void* CarOfCharacter(void*) override { return nullptr; }
  int32_t SeatOf(void*, void*) override { return -1; }
  int32_t SeatCount(void*) override { return 0; }
  bool TrafficRoleOurs() override { return false; }
  uint32_t TrafficIdOf(void*) override { return 0; }
  void* RequestCarModel(const std::string&) override { return nullptr; }
  void* ModelRequestState(void*, bool& failed) override { return failed = true, nullptr; }
  void* CreateCar(void*, const std::string&, const Vec3&, const Vec3&, int&) override { return nullptr; }
  void RemoveCar(void*, bool) override {}
  std::string CarModelName(void*) override { return {}; }
  bool SetEntityName(void*, const std::string&) override { return true; }
  bool ReadEntityMatrix(void*, float[12]) override { return false; }
  bool ReadCarRotation(void*, Quat&) override { return true; }
  bool ReadCarState(void*, VehicleStateData&) override { return true; }
  void SetPosition(void*, const Vec3&) override {}
  void SetRotation(void*, const Quat&) override {}
  void SetCarVelocity(void*, const Vec3&) override {}
  void SetCarEngine1(void*, float) override {}
  void SetCarEngine2(void*, float) override {}
  void SetCarEngine34(void*, float, float) override {}
  void SetCarFlags(void*, uint8_t) override {}
  bool RunLua(const std::string&, std::string&, std::string*) override { return true; }
};

}  // namespace qor::test
