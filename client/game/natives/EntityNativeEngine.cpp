#include "client/game/natives/EntityNativeEngine.h"

#include "client/game/GameDE.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/remote/RemotePlayers.h"
#include "client/game/vehicles/SyncedVehicles.h"

namespace qor::client {

void* EntityNativeEngine::LocalCharacter() { return game_.IsLocalPlayerInWorld() ? LocalPlayerEntity() : nullptr; }

uint32_t EntityNativeEngine::LocalCharacterGameId() { return LocalPlayerId(); }

std::optional<TargetEntity> EntityNativeEngine::RemoteCharacter(uint16_t player) {
  const auto found = players_.records().find(player);
  if (found == players_.records().end()) return std::nullopt;
  const RemotePlayer& record = found->second;
  return TargetEntity{record.entityName.empty() ? nullptr : record.character, static_cast<uint32_t>(record.made)};
}

std::optional<TargetEntity> EntityNativeEngine::SyncedCar(uint16_t vehicle) {
  const std::optional<uint32_t> made = vehicles_.CreationOf(vehicle);
  if (!made) return std::nullopt;
  return TargetEntity{vehicles_.CarOf(vehicle), *made};
}

void EntityNativeEngine::CallNative(const std::string& target, const std::string& function,
                                    const std::vector<ScriptValue>& args,
                                    std::function<void(bool, std::string)> reply) {
  game_.CallNative(target, function, args, std::move(reply));
}

}  // namespace qor::client
