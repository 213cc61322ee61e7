#pragma once
// What entity natives see of the bridge: the local character, the remote players' characters, the synced
// vehicles' cars, and GameDE's native calls.

#include "client/game/natives/EntityNatives.h"

namespace qor::client {

class GameDE;
class RemotePlayers;
class SyncedVehicles;

class EntityNativeEngine : public IEntityNativeWorld {
 public:
  EntityNativeEngine(GameDE& game, const RemotePlayers& players, const SyncedVehicles& vehicles)
      : game_(game), players_(players), vehicles_(vehicles) {}

  void* LocalCharacter() override;
  uint32_t LocalCharacterGameId() override;
  std::optional<TargetEntity> RemoteCharacter(uint16_t player) override;
  std::optional<TargetEntity> SyncedCar(uint16_t vehicle) override;
  void CallNative(const std::string& target, const std::string& function, const std::vector<ScriptValue>& args,
                  std::function<void(bool, std::string)> reply) override;

 private:
  GameDE& game_;
  const RemotePlayers& players_;
  const SyncedVehicles& vehicles_;
};

}  // namespace qor::client
