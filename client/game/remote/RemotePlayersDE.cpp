// GameDE's remote-player operations: the render thread stores states and posts; the logic thread makes,
// re-makes and steers the characters.

#include "client/game/BridgeState.h"
#include "client/game/GameDE.h"
#include "client/game/remote/RemotePlayers.h"

namespace qor::client {

void GameDE::SpawnRemotePlayer(uint16_t player, const std::string& name, const PlayerStateData& state) {
  remote->PushState(player, state, SteadyNow());
  Post([this, player, name] { remote->OnSpawnInGivenSkin(player, name); });
}

void GameDE::UpdateRemotePlayer(uint16_t player, const PlayerStateData& state) {
  remote->PushState(player, state, SteadyNow());
}

void GameDE::DespawnRemotePlayer(uint16_t player) {
  remote->Forget(player);
  Post([this, player] { remote->OnRemove(player); });
}

void GameDE::SetRemoteSkin(uint16_t player, const std::string& model) {
  Post([this, player, model] { remote->OnSkinGiven(player, model); });
}

std::optional<Vec3> GameDE::GetRemotePlayerPosition(uint16_t player) { return remote->PositionOf(player); }

}  // namespace qor::client
