// GameDE's map icons: the render thread hands over the whole wanted map, the logic thread brings the game's
// navigation in line with it through the game's Lua.

#include "client/game/GameDE.h"
#include "client/game/GameLua.h"
#include "client/game/MapIconRules.h"
#include "client/game/RemotePlayers.h"

namespace qor::client {
namespace {

class MapIconEngine : public IMapIconWorld {
 public:
  MapIconEngine(const RemotePlayers& players, GameDE& game) : players_(players), game_(game) {}

  std::string PlayerCharacterName(uint16_t player) override {
    const auto found = players_.records().find(player);
    if (found == players_.records().end() || found->second.character == nullptr) return {};
    return found->second.entityName;
  }
  bool VehicleHasCar(uint16_t vehicle) override { return game_.CarOfSyncedVehicle(vehicle) != nullptr; }
  bool RunLua(const std::string& chunk, std::string& error, std::string* result) override {
    return RunGameLua(chunk, error, result);
  }

 private:
  const RemotePlayers& players_;
  GameDE& game_;
};

}  // namespace

void GameDE::SyncBlips(std::map<uint32_t, BlipData> blips) {
  // Each sync names every icon, so while the world is not ready only the newest one need wait.
  bool waiting = false;
  {
    std::lock_guard lock(mainLock);
    waiting = pendingBlips.has_value();
    pendingBlips = std::move(blips);
  }
  if (waiting) return;
  Post([this] {
    std::map<uint32_t, BlipData> wanted;
    {
      std::lock_guard lock(mainLock);
      if (!pendingBlips) return;
      wanted = std::move(*pendingBlips);
      pendingBlips.reset();
    }
    MapIconEngine world(*remote, *this);
    SyncMapIcons(world, mapIcons, wanted);
  });
}

}  // namespace qor::client
