#include "client/game/local/LocalPlayerStateRules.h"

#include <algorithm>
#include <cmath>

namespace qor::client {

bool WantsAimPoint(int32_t weapon, bool aimingBit) { return weapon > 1 && aimingBit; }

PlayerStateData BuildLocalPlayerState(const LocalPlayerReads& reads) {
  PlayerStateData state;
  if (!reads.character || !reads.matrixRead) return state;
  const float* m = reads.matrix;
  // On foot a matrix at the origin means the character is not placed yet.
  if (!reads.inCar && m[3] == 0.0f && m[7] == 0.0f && m[11] == 0.0f) return state;
  state.position = {m[3], m[7], m[11]};
  state.heading = std::atan2(-m[1], m[5]);
  state.moveState = reads.moveState ? std::min<uint8_t>(*reads.moveState, 3) : uint8_t{3};
  if (reads.rawHealth) {
    const float percent = *reads.rawHealth / 720.0f * 100.0f;
    // NaN fails both comparisons of clamp alike; count it as no health read.
    state.health = std::isnan(percent) ? 100.0f : std::clamp(percent, 0.0f, 100.0f);
  }
  state.weapon = static_cast<uint8_t>(std::clamp(reads.weapon, 0, 255));
  if (WantsAimPoint(state.weapon, reads.aimingBit) && reads.cameraRead && reads.fieldOfView > 0.1f &&
      reads.fieldOfView < 3.0f && reads.aspect > 0.1f) {
    const float* c = reads.camera;
    state.aiming = true;
    state.aimPoint = {c[3] + 50 * c[1], c[7] + 50 * c[5], c[11] + 50 * c[9]};
  }
  if (reads.inCar && reads.syncedVehicle) {
    state.vehicle = *reads.syncedVehicle;
    state.seat = reads.seat;
  }
  return state;
}

}  // namespace qor::client
