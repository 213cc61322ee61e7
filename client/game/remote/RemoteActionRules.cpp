#include "client/game/remote/RemoteActionRules.h"

namespace qor::client {
namespace {

constexpr float kServerCharacterDrift = 1.0f;
constexpr float kPlayerDrift = 5.0f;

}  // namespace

bool MayPlayAnimationNow(bool hasCharacter, bool commandGiven, int64_t spawnTime, int64_t now, int64_t settleNs) {
  return hasCharacter && commandGiven && now - spawnTime > settleNs;
}

bool MayStartPendingAnimation(bool commandGiven, bool lastCommandWasMove, int64_t spawnTime, int64_t blockedUntil,
                              int64_t now, int64_t settleNs) {
  return commandGiven && !lastCommandWasMove && now - spawnTime > settleNs && now >= blockedUntil;
}

float AnimationDriftLimit(uint16_t id) { return id >= 0xE000 && id <= 0xFFFE ? kServerCharacterDrift : kPlayerDrift; }

AnimationWatch WatchAnimation(const AnimationWatchInput& in, int64_t loopCheckNs) {
  if (!in.loops) return in.done ? AnimationWatch::Ended : AnimationWatch::Playing;
  if (in.sinceStart > loopCheckNs && in.done) return AnimationWatch::GiveUp;
  return in.drift <= in.driftLimit ? AnimationWatch::Playing : AnimationWatch::Restart;
}

MeleeTargetKind MeleeTargetOf(uint32_t target) {
  if (target == kLocalPlayerTarget) return MeleeTargetKind::Local;
  if (target == kNoTarget) return MeleeTargetKind::None;
  return MeleeTargetKind::Remote;
}

uint8_t WeaponToHold(bool haveSample, uint8_t sampleWeapon) {
  return haveSample && sampleWeapon >= 2 ? sampleWeapon : 1;
}

bool HoldsWeapon(uint8_t weaponInHand) { return weaponInHand >= 2; }

}  // namespace qor::client
