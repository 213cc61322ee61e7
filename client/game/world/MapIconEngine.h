#pragma once
// The game calls of the map icons.

#include "client/game/world/MapIconRules.h"

namespace qor::client {

class RemotePlayers;
class SyncedVehicles;

class MapIconEngine : public IMapIconWorld {
 public:
  MapIconEngine(const RemotePlayers& players, const SyncedVehicles& vehicles)
      : players_(players), vehicles_(vehicles) {}

  std::string PlayerCharacterName(uint16_t player) override;
  bool VehicleHasCar(uint16_t vehicle) override;
  bool RunLua(const std::string& chunk, std::string& error, std::string* result) override;

 private:
  const RemotePlayers& players_;
  const SyncedVehicles& vehicles_;
};

}  // namespace qor::client
