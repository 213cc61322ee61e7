// GameDE's remote actions: the render thread posts what the server relays; the logic thread replays it on the
// remote players' characters.

#include "client/game/BridgeState.h"
#include "client/game/GameDE.h"
#include "client/game/remote/RemoteActions.h"
#include "client/game/remote/RemotePlayers.h"

namespace qor::client {

void GameDE::PlayRemoteAnimation(uint16_t player, const std::string& animation, bool loops) {
  Post([this, player, animation, loops] { remote->actions().PlayAnimation(player, animation, loops, SteadyNow()); });
}

void GameDE::StartRemoteMelee(uint16_t player) {
  Post([this, player] { remote->actions().StartFight(player, SteadyNow()); });
}

void GameDE::PlayRemoteMeleeAction(uint16_t attacker, uint8_t action, float value, uint32_t target) {
  Post([this, attacker, action, value, target] {
    remote->actions().PlayMeleeAction(attacker, action, value, target, SteadyNow());
  });
}

void GameDE::PlayRemoteShot(uint16_t shooter, const Vec3& from, const Vec3& to) {
  Post([this, shooter, from, to] { remote->actions().PlayShot(shooter, from, to); });
}

}  // namespace qor::client
