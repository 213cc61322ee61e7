// Operations whose work comes with later parts of the bridge and the runtime.
// Each does nothing: queries give their empty value, and none logs.

#include "client/game/GameDE.h"

namespace qor::client {

void GameDE::OnRenderFrame() {}
void GameDE::CollectTrafficCars(std::vector<TrafficCarData>&) {}
void GameDE::CollectTrafficPeds(std::vector<TrafficPedData>&) {}
void GameDE::AdoptTrafficCar(uint32_t, uint16_t) {}
void GameDE::DropTrafficCar(uint32_t) {}
void GameDE::SyncBlips(std::map<uint32_t, BlipData>) {}
void GameDE::SetEntityNative(const std::string&, const std::string&, const std::string&,
                             const std::vector<ScriptValue>&) {}
void GameDE::Raycast(const Vec3&, const Vec3&, std::function<void(std::optional<RayHit>)>) {}
void GameDE::CallNative(const std::string&, const std::string&, const std::vector<ScriptValue>&,
                        std::function<void(bool, std::string)>) {}
void GameDE::SetCameraOnPlayer(const Vec3&, const Vec3&, float) {}
void GameDE::ResetCamera() {}
bool GameDE::DebugCommand(const std::string&, std::function<void(std::string)>) { return false; }
void GameDE::SpawnVehicle(uint16_t, const std::string&, const VehicleStateData&) {}
void GameDE::UpdateVehicle(uint16_t, const VehicleStateData&) {}
void GameDE::DespawnVehicle(uint16_t) {}
void GameDE::SpawnObject(uint16_t, const std::string&, const Vec3&, const Quat&) {}
void GameDE::MoveObject(uint16_t, const Vec3&, const Quat&) {}
void GameDE::DespawnObject(uint16_t) {}
bool GameDE::GetLocalVehicleState(uint16_t&, VehicleStateData&) { return false; }

}  // namespace qor::client
