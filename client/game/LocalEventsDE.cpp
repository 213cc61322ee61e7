// GameDE's Take operations: each list is handed over whole under its own lock.

#include "client/game/CharacterAccess.h"
#include "client/game/Detours.h"
#include "client/game/EngineAccess.h"
#include "client/game/EngineGuard.h"
#include "client/game/GameBase.h"
#include "client/game/GameDE.h"
#include "client/game/GameLayout.h"
#include "client/game/LocalEvents.h"
#include "shared/Log.h"

namespace qor::client {

std::vector<LocalDamageData> GameDE::TakeLocalDamage() { return TakeAll(damageLock, localDamage); }
std::vector<RemoteHitData> GameDE::TakeRemoteHits() { return TakeAll(damageLock, remoteHits); }
std::vector<uint16_t> GameDE::TakeFightStarts() { return TakeAll(damageLock, fightStarts); }
std::vector<MeleeActionData> GameDE::TakeMeleeActions() { return TakeAll(meleeLock, meleeActions); }
std::vector<ShotData> GameDE::TakeShots() { return TakeAll(shotsLock, shots); }

}  // namespace qor::client

namespace qor::client {
namespace {

Vec3 Position(const float m[12]) { return {m[3], m[7], m[11]}; }
Vec3 Forward(const float m[12]) { return {m[1], m[5], m[9]}; }

}  // namespace

std::vector<CharacterPlace> GameDE::RemoteCharacterPlaces() {
  std::map<uint16_t, void*> characters;
  {
    std::lock_guard lock(mainLock);
    characters = remoteCharacters;
  }
  std::vector<CharacterPlace> places;
  for (const auto& [id, character] : characters) {
    float m[12];
    if (ReadEntityMatrix(character, m)) places.push_back({id, Position(m)});
  }
  return places;
}

uint16_t GameDE::RemotePlayerOfGameId(uint32_t gameId) {
  std::vector<std::pair<uint16_t, uint32_t>> gameIds;
  {
    std::lock_guard lock(mainLock);
    for (const auto& [id, character] : remoteCharacters) {
      uint32_t read = 0;
      if (SafeRead32(reinterpret_cast<uintptr_t>(character) + layout::entity::kGameId, &read))
        gameIds.emplace_back(id, read);
    }
  }
  return AttackerOf(gameId, gameIds);
}

void GameDE::RecordLocalDamage(float damage, uint32_t kind, uint32_t attackerGameId, bool died) {
  const uint8_t damageKind = DamageKindOf(static_cast<int32_t>(kind));
  const uint16_t attacker = RemotePlayerOfGameId(attackerGameId);
  std::lock_guard lock(damageLock);
  localDamage.push_back({damage, damageKind, attacker, died});
  if (died) Log("[client] the local player died");
}

void GameDE::RecordMeleeAction(uint8_t action, float value) {
  uint16_t target = 0xFFFF;
  void* local = LocalPlayerEntity();
  float m[12];
  if (local != nullptr && ReadEntityMatrix(local, m))
    target = PickMeleeTarget(Position(m), Forward(m), RemoteCharacterPlaces());
  AppendCapped(meleeLock, meleeActions, MeleeActionData{action, MeleeValue(value), target}, kMaxQueuedMeleeActions);
}

void GameDE::RecordFightPicked() {
  void* local = LocalPlayerEntity();
  float m[12];
  if (local == nullptr || !ReadEntityMatrix(local, m)) return;
  const std::optional<uint16_t> target = PickFightTarget(Position(m), Forward(m), RemoteCharacterPlaces());
  if (!target) return;
  void* character = nullptr;
  {
    std::lock_guard lock(mainLock);
    if (auto found = remoteCharacters.find(*target); found != remoteCharacters.end()) character = found->second;
  }
  if (character == nullptr || IsCharacterBusy(character) || !StartFistFight(character, LocalPlayerId())) return;
  LogFormat("[fight] picked a fight with player {}", *target);
  std::lock_guard lock(damageLock);
  fightStarts.push_back(*target);
  fightTimers.push_back(*target);
}

void RecordFightPicked() {
  if (GameDE* game = GameDE::Instance()) game->RecordFightPicked();
}

void RecordMeleeAction(uint8_t action, float value) {
  if (GameDE* game = GameDE::Instance()) game->RecordMeleeAction(action, value);
}

}  // namespace qor::client
