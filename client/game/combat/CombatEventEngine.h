#pragma once
// The game calls of the combat events, each under the engine guard.

#include "client/game/combat/CombatEvents.h"

namespace qor::client {

class CombatEventEngine : public ICombatEventGame {
 public:
  void* LocalCharacter() override;
  bool ReadEntityMatrix(void* entity, float matrix[12]) override;
  bool ReadGameId(void* entity, uint32_t& gameId) override;
  bool IsCharacterBusy(void* character) override;
  bool StartFistFightWithLocal(void* character) override;
};

}  // namespace qor::client
