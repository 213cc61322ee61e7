#include "client/game/combat/CombatEventEngine.h"

#include "client/game/engine/CharacterAccess.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/GameLayout.h"

namespace qor::client {

void* CombatEventEngine::LocalCharacter() { return LocalPlayerEntity(); }

bool CombatEventEngine::ReadEntityMatrix(void* entity, float matrix[12]) {
  return qor::client::ReadEntityMatrix(entity, matrix);
}

bool CombatEventEngine::ReadGameId(void* entity, uint32_t& gameId) {
  return SafeRead32(reinterpret_cast<uintptr_t>(entity) + layout::entity::kGameId, &gameId);
}

bool CombatEventEngine::IsCharacterBusy(void* character) { return qor::client::IsCharacterBusy(character); }

bool CombatEventEngine::StartFistFightWithLocal(void* character) { return StartFistFight(character, LocalPlayerId()); }

}  // namespace qor::client
