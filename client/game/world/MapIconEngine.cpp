#include "client/game/world/MapIconEngine.h"

#include "client/game/engine/GameLua.h"
#include "client/game/remote/RemotePlayers.h"
#include "client/game/vehicles/SyncedVehicles.h"

namespace qor::client {

std::string MapIconEngine::PlayerCharacterName(uint16_t player) {
  const auto found = players_.records().find(player);
  if (found == players_.records().end() || found->second.character == nullptr) return {};
  return found->second.entityName;
}

bool MapIconEngine::VehicleHasCar(uint16_t vehicle) { return vehicles_.CarOf(vehicle) != nullptr; }

bool MapIconEngine::RunLua(const std::string& chunk, std::string& error, std::string* result) {
  return RunGameLua(chunk, error, result);
}

}  // namespace qor::client
