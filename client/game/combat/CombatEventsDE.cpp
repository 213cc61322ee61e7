// GameDE's combat events: each list is handed over whole under its own lock.

#include "client/game/GameDE.h"
#include "client/game/combat/CombatEvents.h"

namespace qor::client {

std::vector<LocalDamageData> GameDE::TakeLocalDamage() { return combat->TakeLocalDamage(); }
std::vector<RemoteHitData> GameDE::TakeRemoteHits() { return combat->TakeRemoteHits(); }
std::vector<uint16_t> GameDE::TakeFightStarts() { return combat->TakeFightStarts(); }
std::vector<MeleeActionData> GameDE::TakeMeleeActions() { return combat->TakeMeleeActions(); }
std::vector<ShotData> GameDE::TakeShots() { return combat->TakeShots(); }

}  // namespace qor::client
