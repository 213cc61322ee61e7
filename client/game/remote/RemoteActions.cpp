#include "client/game/remote/RemoteActions.h"

#include <cmath>

#include "client/game/combat/LocalEvents.h"
#include "client/game/local/LocalPlayerRules.h"
#include "client/game/remote/RemotePlayerRules.h"
#include "shared/Log.h"

namespace qor::client {

RemoteActions::RemoteActions(IRemoteCharacterGame& game, std::mutex& mainLock, std::map<uint16_t, void*>& characters,
                             std::map<uint16_t, RemotePlayer>& records, RemoteActionTimings timings)
    : game_(game), lock_(mainLock), characters_(characters), records_(records), timings_(timings) {}

void* RemoteActions::CharacterOf(uint16_t id) {
  std::lock_guard guard(lock_);
  auto found = characters_.find(id);
  return found != characters_.end() ? found->second : nullptr;
}

void RemoteActions::Play(uint16_t id, RemotePlayer& record, const std::string& animation, bool loops, int64_t now) {
  if (!game_.PlayAnimation(record.character, animation, loops, record.animationHandle))
    LogFormat("[client] playing animation {} on player {} crashed", animation, id);
  // Recorded also after a fault, so the watch gives it up instead of trying again every tick.
  record.animationStart = now;
  record.animationName = animation;
  record.animationLoops = loops ? 1 : 0;
}

void RemoteActions::EndAnimation(RemotePlayer& record) {
  game_.ReleaseHandle(record.animationHandle);
  record.animationName.clear();
  record.commandGiven = 0;
}

void RemoteActions::PlayAnimation(uint16_t id, const std::string& animation, bool loops, int64_t now) {
  auto found = records_.find(id);
  RemotePlayer* record = found != records_.end() ? &found->second : nullptr;
  // A stop needs no settled character: kept for later, a running loop would play on.
  const bool stopsRunning =
      record != nullptr && record->character != nullptr && animation.empty() && !record->animationName.empty();
  if (record == nullptr ||
      (!stopsRunning && !MayPlayAnimationNow(record->character != nullptr, record->commandGiven != 0, record->spawnTime,
                                             now, timings_.settleNs))) {
    if (animation.empty()) {
      pending_.erase(id);
    } else {
      pending_[id] = PendingAnimation{animation, loops};
    }
    return;
  }
  pending_.erase(id);
  if (animation.empty()) {
    game_.StopAnimation(record->character);
    EndAnimation(*record);
    return;
  }
  game_.ClearCharacterActions(record->character);
  Play(id, *record, animation, loops, now);
}

void RemoteActions::StartFight(uint16_t id, int64_t now) {
  void* character = CharacterOf(id);
  if (character == nullptr) return;
  const uint32_t local = game_.LocalPlayerGameId();
  if (local == 0 || game_.IsCharacterBusy(character) || !game_.StartFistFight(character, local)) return;
  LogFormat("[fight] player {} picked a fight with us", id);
  if (auto found = records_.find(id); found != records_.end())
    found->second.movePausedUntil = now + timings_.fightPauseNs;
}

void RemoteActions::PlayMeleeAction(uint16_t attacker, uint8_t action, float value, uint32_t target, int64_t now) {
  auto found = records_.find(attacker);
  if (found == records_.end() || found->second.character == nullptr) return;
  RemotePlayer& record = found->second;
  uint32_t targetGameId = 0;
  switch (MeleeTargetOf(target)) {
    case MeleeTargetKind::None:
      return;
    case MeleeTargetKind::Local:
      targetGameId = game_.LocalPlayerGameId();
      break;
    case MeleeTargetKind::Remote: {
      void* character = CharacterOf(static_cast<uint16_t>(target));
      if (character == nullptr) return;
      targetGameId = game_.GameIdOf(character);
      break;
    }
  }
  if (targetGameId == 0) return;
  // A character already fighting goes on; otherwise the move needs a fight first.
  if (!game_.IsCharacterBusy(record.character) && !game_.StartFistFight(record.character, targetGameId)) return;
  // A strength that is no number would stay in the game's fight record; the game's own default is 1.
  game_.PlayFistFightMove(record.character, action, MeleeValue(value));
  record.movePausedUntil = now + timings_.fightPauseNs;
}

void RemoteActions::PlayShot(uint16_t shooter, const Vec3& from, const Vec3& to) {
  auto found = records_.find(shooter);
  if (found == records_.end() || found->second.character == nullptr || !HoldsWeapon(found->second.weaponInHand)) return;
  // The fault guard catches no bad number: the game would aim and trace the shot with it.
  if (!IsFinite(from) || !IsFinite(to)) return;
  game_.FireWeapon(found->second.character, from, to);
}

void RemoteActions::HoldWeapon(RemotePlayer& record, uint8_t weapon) {
  // The weapon is put in the inventory by the character's game name; without one it cannot be.
  if (weapon == record.weaponInHand || record.entityName.empty()) return;
  record.weaponInHand = weapon;
  if (HoldsWeapon(weapon)) {
    std::string error;
    if (!game_.GiveWeapon(record.entityName, weapon, error)) LogFormat("[client] weapon of {}: {}", record.name, error);
  }
  if (!game_.SelectWeaponInHand(record.character, weapon))
    LogFormat("[client] {} can't take weapon {} in hand", record.name, weapon);
}

bool RemoteActions::MayStartPending(uint16_t id, const RemotePlayer& record, int64_t now) const {
  return pending_.count(id) != 0 &&
         MayStartPendingAnimation(record.commandGiven != 0, record.lastCommandWasMove != 0, record.spawnTime,
                                  record.animationBlockedUntil, now, timings_.settleNs);
}

void RemoteActions::StartPending(uint16_t id, RemotePlayer& record, const std::optional<PlayerStateData>& sample,
                                 int64_t now) {
  auto found = pending_.find(id);
  if (found == pending_.end()) return;
  const PendingAnimation animation = found->second;
  pending_.erase(found);
  game_.ClearCharacterActions(record.character);
  // It plays where its player stands, facing the player's way.
  if (sample) {
    game_.SetPosition(record.character, sample->position);
    game_.SetDirection(record.character, HeadingToRotation(sample->heading));
  }
  Play(id, record, animation.animation, animation.loops, now);
}

bool RemoteActions::FollowAnimation(uint16_t id, RemotePlayer& record, const std::optional<PlayerStateData>& sample,
                                    int64_t now) {
  if (record.animationName.empty()) return true;
  // A newer animation waits for this character: the running one gives way, and the steering starts the newer one.
  if (pending_.count(id) != 0) {
    game_.StopAnimation(record.character);
    EndAnimation(record);
    return true;
  }
  AnimationWatchInput in;
  in.loops = record.animationLoops != 0;
  in.done = game_.IsAnimationDone(record.character);
  in.sinceStart = now - record.animationStart;
  in.driftLimit = AnimationDriftLimit(id);
  float m[12];
  if (in.loops && sample && game_.ReadEntityMatrix(record.character, m))
    in.drift = std::hypot(m[3] - sample->position.x, m[7] - sample->position.y);
  switch (WatchAnimation(in, timings_.loopCheckNs)) {
    case AnimationWatch::Playing:
      return false;
    case AnimationWatch::Ended:
      EndAnimation(record);
      return true;
    case AnimationWatch::GiveUp:
      LogFormat("[client] animation {} doesn't play here (not loaded in this part of the game?)", record.animationName);
      game_.ReleaseHandle(record.animationHandle);
      record.animationName.clear();
      // A character made afresh may have what this one lacks.
      record.wornModel.clear();
      return false;
    case AnimationWatch::Restart:
      game_.StopAnimation(record.character);
      pending_[id] = PendingAnimation{record.animationName, true};
      record.animationBlockedUntil = now + timings_.replayBlockNs;
      EndAnimation(record);
      return true;
  }
  return true;
}

void RemoteActions::OnCharacterRemade(uint16_t id, RemotePlayer& record) {
  if (record.animationName.empty()) return;
  game_.ReleaseHandle(record.animationHandle);
  // A newer animation already waiting goes first.
  if (record.animationLoops != 0) pending_.try_emplace(id, PendingAnimation{record.animationName, true});
  record.animationName.clear();
}

void RemoteActions::Forget(uint16_t id) { pending_.erase(id); }

}  // namespace qor::client
