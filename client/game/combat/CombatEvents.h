#pragma once
// The combat events the local game notices for the server: damage the local player took, hits he dealt, fights
// he picked, his fist-fight moves and his shots. Producers are detours on the game's threads; the state sender
// takes each list whole on the render thread. Each list keeps its own lock, and none is held with another.

#include <cstdint>
#include <map>
#include <mutex>
#include <vector>

#include "client/game/GameTypes.h"
#include "client/game/combat/LocalEvents.h"

namespace qor::client {

// The game calls the combat events need; in the product each one is guarded.
class ICombatEventGame {
 public:
  virtual ~ICombatEventGame() = default;
  // The local character when it passes the identity check, null otherwise.
  virtual void* LocalCharacter() = 0;
  virtual bool ReadEntityMatrix(void* entity, float matrix[12]) = 0;
  // The entity's game id; false when it does not read.
  virtual bool ReadGameId(void* entity, uint32_t& gameId) = 0;
  virtual bool IsCharacterBusy(void* character) = 0;
  // Makes the character fight the local player; false when the game refuses.
  virtual bool StartFistFightWithLocal(void* character) = 0;
};

class CombatEvents {
 public:
  // The character map is the remote players'; mainLock guards it and is never held across a game call, nor
  // together with a list's lock.
  CombatEvents(ICombatEventGame& game, std::mutex& mainLock, const std::map<uint16_t, void*>& characters);

  // Damage the local player took, of a damage kind; the attacker is the remote player whose character has that
  // game id.
  void RecordLocalDamage(float damage, uint8_t kind, uint32_t attackerGameId, bool died);
  void RecordRemoteHit(const RemoteHitData& hit);
  // Newer shots are dropped while kMaxQueuedShots wait.
  void RecordShot(const ShotData& shot);
  // The local player's own fist-fight move, queued with the remote character it is aimed at.
  void RecordMeleeAction(uint8_t action, float value);
  // The local player starts a fist fight with the remote character right in front, when there is one.
  void RecordFightPicked();

  // The remote id whose character has the game id (the last match), 0xFFFF when none (main lock).
  uint16_t RemotePlayerOfGameId(uint32_t gameId);

  std::vector<LocalDamageData> TakeLocalDamage();
  std::vector<RemoteHitData> TakeRemoteHits();
  std::vector<uint16_t> TakeFightStarts();
  std::vector<MeleeActionData> TakeMeleeActions();
  std::vector<ShotData> TakeShots();
  // The fights picked since the last take, for the tick: their characters pause.
  std::vector<uint16_t> TakeFightTimers();

 private:
  std::vector<CharacterPlace> RemoteCharacterPlaces();

  ICombatEventGame& game_;
  std::mutex& mainLock_;
  const std::map<uint16_t, void*>& characters_;

  std::mutex shotsLock_;
  std::vector<ShotData> shots_;

  std::mutex meleeLock_;
  std::vector<MeleeActionData> meleeActions_;

  // One lock for four lists: taking one waits for appends to the others.
  std::mutex damageLock_;
  std::vector<LocalDamageData> localDamage_;
  std::vector<RemoteHitData> remoteHits_;
  std::vector<uint16_t> fightStarts_;
  std::vector<uint16_t> fightTimers_;
};

}  // namespace qor::client
