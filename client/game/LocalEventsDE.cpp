// GameDE's Take operations: each list is handed over whole under its own lock.

#include "client/game/CombatEvents.h"
#include "client/game/Detours.h"
#include "client/game/EngineAccess.h"
#include "client/game/GameDE.h"
#include "client/game/LocalEvents.h"

namespace qor::client {

std::vector<LocalDamageData> GameDE::TakeLocalDamage() { return combat->TakeLocalDamage(); }
std::vector<RemoteHitData> GameDE::TakeRemoteHits() { return combat->TakeRemoteHits(); }
std::vector<uint16_t> GameDE::TakeFightStarts() { return combat->TakeFightStarts(); }
std::vector<MeleeActionData> GameDE::TakeMeleeActions() { return combat->TakeMeleeActions(); }
std::vector<ShotData> GameDE::TakeShots() { return combat->TakeShots(); }

uint16_t GameDE::RemotePlayerOfGameId(uint32_t gameId) { return combat->RemotePlayerOfGameId(gameId); }

void GameDE::RecordLocalDamage(float damage, uint32_t kind, uint32_t attackerGameId, bool died) {
  combat->RecordLocalDamage(damage, DamageKindOf(static_cast<int32_t>(kind)), attackerGameId, died);
}

void GameDE::RecordRemoteHit(const RemoteHitData& hit) { combat->RecordRemoteHit(hit); }
void GameDE::RecordShot(const ShotData& shot) { combat->RecordShot(shot); }
void GameDE::RecordMeleeAction(uint8_t action, float value) { combat->RecordMeleeAction(action, value); }
void GameDE::RecordFightPicked() { combat->RecordFightPicked(); }

void RecordFightPicked() {
  if (GameDE* game = GameDE::Instance()) game->RecordFightPicked();
}

void RecordMeleeAction(uint8_t action, float value) {
  if (GameDE* game = GameDE::Instance()) game->RecordMeleeAction(action, value);
}

}  // namespace qor::client
