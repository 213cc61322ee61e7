#include "client/game/combat/CombatEvents.h"

#include <optional>
#include <utility>

#include "shared/Log.h"

namespace qor::client {
namespace {

Vec3 Position(const float m[12]) { return {m[3], m[7], m[11]}; }
Vec3 Forward(const float m[12]) { return {m[1], m[5], m[9]}; }

}  // namespace

CombatEvents::CombatEvents(ICombatEventGame& game, std::mutex& mainLock, const std::map<uint16_t, void*>& characters)
    : game_(game), mainLock_(mainLock), characters_(characters) {}

std::vector<CharacterPlace> CombatEvents::RemoteCharacterPlaces() {
  std::map<uint16_t, void*> characters;
  {
    std::lock_guard lock(mainLock_);
    characters = characters_;
  }
  std::vector<CharacterPlace> places;
  for (const auto& [id, character] : characters) {
    float m[12];
    if (game_.ReadEntityMatrix(character, m)) places.push_back({id, Position(m)});
  }
  return places;
}

uint16_t CombatEvents::RemotePlayerOfGameId(uint32_t gameId) {
  std::vector<std::pair<uint16_t, uint32_t>> gameIds;
  {
    std::lock_guard lock(mainLock_);
    for (const auto& [id, character] : characters_) {
      uint32_t read = 0;
      if (game_.ReadGameId(character, read)) gameIds.emplace_back(id, read);
    }
  }
  return AttackerOf(gameId, gameIds);
}

void CombatEvents::RecordLocalDamage(float damage, uint8_t kind, uint32_t attackerGameId, bool died) {
  const uint16_t attacker = RemotePlayerOfGameId(attackerGameId);
  std::lock_guard lock(damageLock_);
  localDamage_.push_back({damage, kind, attacker, died});
  if (died) Log("[client] the local player died");
}

void CombatEvents::RecordRemoteHit(const RemoteHitData& hit) { AppendCapped(damageLock_, remoteHits_, hit); }

void CombatEvents::RecordShot(const ShotData& shot) { AppendCapped(shotsLock_, shots_, shot, kMaxQueuedShots); }

void CombatEvents::RecordMeleeAction(uint8_t action, float value) {
  uint16_t target = 0xFFFF;
  void* local = game_.LocalCharacter();
  float m[12];
  if (local != nullptr && game_.ReadEntityMatrix(local, m))
    target = PickMeleeTarget(Position(m), Forward(m), RemoteCharacterPlaces());
  AppendCapped(meleeLock_, meleeActions_, MeleeActionData{action, MeleeValue(value), target}, kMaxQueuedMeleeActions);
}

void CombatEvents::RecordFightPicked() {
  void* local = game_.LocalCharacter();
  float m[12];
  if (local == nullptr || !game_.ReadEntityMatrix(local, m)) return;
  const std::optional<uint16_t> target = PickFightTarget(Position(m), Forward(m), RemoteCharacterPlaces());
  if (!target) return;
  void* character = nullptr;
  {
    std::lock_guard lock(mainLock_);
    if (auto found = characters_.find(*target); found != characters_.end()) character = found->second;
  }
  if (character == nullptr || game_.IsCharacterBusy(character) || !game_.StartFistFightWithLocal(character)) return;
  LogFormat("[fight] picked a fight with player {}", *target);
  std::lock_guard lock(damageLock_);
  fightStarts_.push_back(*target);
  fightTimers_.push_back(*target);
}

std::vector<LocalDamageData> CombatEvents::TakeLocalDamage() { return TakeAll(damageLock_, localDamage_); }
std::vector<RemoteHitData> CombatEvents::TakeRemoteHits() { return TakeAll(damageLock_, remoteHits_); }
std::vector<uint16_t> CombatEvents::TakeFightStarts() { return TakeAll(damageLock_, fightStarts_); }
std::vector<MeleeActionData> CombatEvents::TakeMeleeActions() { return TakeAll(meleeLock_, meleeActions_); }
std::vector<ShotData> CombatEvents::TakeShots() { return TakeAll(shotsLock_, shots_); }
std::vector<uint16_t> CombatEvents::TakeFightTimers() { return TakeAll(damageLock_, fightTimers_); }

}  // namespace qor::client
