// GameDE's synced vehicles: the render thread stores the latest states and posts spawns and removals; the logic
// thread makes each vehicle's car, steers it towards the latest state and keeps the local player's seat.

#include "client/game/BridgeState.h"
#include "client/game/GameDE.h"
#include "client/game/vehicles/SyncedVehicles.h"

namespace qor::client {

void GameDE::SpawnVehicle(uint16_t vehicle, const std::string& model, const VehicleStateData& state) {
  if (!vehicles->AcceptSpawn(vehicle, model, state)) return;
  Post([this, vehicle, model, state] { vehicles->OnSpawn(vehicle, model, state); });
}

void GameDE::UpdateVehicle(uint16_t vehicle, const VehicleStateData& state) {
  vehicles->PushState(vehicle, state, SteadyNow());
}

void GameDE::DespawnVehicle(uint16_t vehicle) {
  Post([this, vehicle] { vehicles->Remove(vehicle); });
}

bool GameDE::GetLocalVehicleState(uint16_t& vehicle, VehicleStateData& state) {
  return vehicles->LocalVehicleState(vehicle, state);
}

std::vector<uint32_t> GameDE::TakeEnteredTrafficCars() { return vehicles->TakeEnteredTrafficCars(); }

std::vector<VehicleSeatsData> GameDE::TakeVehicleSeatCounts() { return vehicles->TakeSeatCounts(); }

}  // namespace qor::client
