// GameDE's remote-player operations: the render thread stores states and posts; the logic thread makes,
// re-makes and steers the characters.

#include "client/game/BridgeState.h"
#include "client/game/CombatEvents.h"
#include "client/game/GameDE.h"
#include "client/game/RemotePlayers.h"

namespace qor::client {
namespace {

constexpr int64_t kFightMovePauseNs = 5'000'000'000;

}  // namespace

void GameDE::SpawnRemotePlayer(uint16_t player, const std::string& name, const PlayerStateData& state) {
  remote->PushState(player, state, SteadyNow());
  Post([this, player, name] {
    std::string skin;
    {
      std::lock_guard lock(mainLock);
      if (auto found = remoteSkins.find(player); found != remoteSkins.end()) skin = found->second;
    }
    remote->OnSpawn(player, name, skin);
  });
}

void GameDE::UpdateRemotePlayer(uint16_t player, const PlayerStateData& state) {
  remote->PushState(player, state, SteadyNow());
}

void GameDE::DespawnRemotePlayer(uint16_t player) {
  remote->Forget(player);
  Post([this, player] { remote->OnRemove(player); });
}

std::optional<Vec3> GameDE::GetRemotePlayerPosition(uint16_t player) { return remote->PositionOf(player); }

uint16_t GameDE::RemotePlayerIdOf(void* entity) { return remote->IdOf(entity); }

void GameDE::TakeFightTimers(int64_t now) {
  // Before the queued jobs: a pause belongs to the character fought, not to a record that a job makes anew.
  for (uint16_t id : combat->TakeFightTimers()) remote->PauseMovement(id, now + kFightMovePauseNs);
}

void GameDE::TickRemotePlayers(int64_t now) {
  remote->UpdateCharacters(now);
  // 7. The synced vehicles' cars, before the characters are steered into and out of them.
  UpdateVehicles(now);
  remote->Steer(SteadyNow());
}

}  // namespace qor::client
