#pragma once
// The decisions behind remote players' animations, fist fights and shots. Pure; the game calls are the caller's.

#include <cstdint>

#include "client/game/IGame.h"

namespace qor::client {

struct RemoteActionTimings {
  int64_t settleNs = 999'999'999;         // a new character plays nothing until more than this after its creation
  int64_t fightPauseNs = 5'000'000'000;   // no movement commands during a fist fight
  int64_t loopCheckNs = 300'000'000;      // a looping animation that does not play by then is given up
  int64_t replayBlockNs = 1'000'000'000;  // a looping animation stopped by drifting waits this long to start again
};

// Whether a character can play an animation now: it exists, has been steered since its creation or last
// interruption, and has settled.
bool MayPlayAnimationNow(bool hasCharacter, bool commandGiven, int64_t spawnTime, int64_t now, int64_t settleNs);

// Whether the steering may start a waiting animation: as above, the character stands, and the block has passed.
bool MayStartPendingAnimation(bool commandGiven, bool lastCommandWasMove, int64_t spawnTime, int64_t blockedUntil,
                              int64_t now, int64_t settleNs);

// How far a character playing a looping animation may stand from where its player is: server characters keep
// closer to their places than players.
float AnimationDriftLimit(uint16_t id);

enum class AnimationWatch {
  Playing,  // nothing more for the character this tick
  Ended,    // a one-off animation is done: movement follows
  GiveUp,   // a looping animation that does not play here
  Restart,  // a looping animation whose character drifted off: stop it, queue it again, movement follows
};

struct AnimationWatchInput {
  bool loops = false;
  bool done = false;       // the game's answer
  int64_t sinceStart = 0;  // ns since the animation started
  float drift = 0;         // horizontal metres between the character and its sampled place (0 without a sample)
  float driftLimit = 5.0f;
};

AnimationWatch WatchAnimation(const AnimationWatchInput& in, int64_t loopCheckNs);

// The target of a fist-fight move as the server names it.
enum class MeleeTargetKind { Local, None, Remote };
inline constexpr uint32_t kNoTarget = 0xFFFF;
MeleeTargetKind MeleeTargetOf(uint32_t target);

// The weapon a character on foot should hold: the sample's, where anything below 2 (no weapon) counts as 1.
uint8_t WeaponToHold(bool haveSample, uint8_t sampleWeapon);
// Shots are replayed only from a character that holds a weapon.
bool HoldsWeapon(uint8_t weaponInHand);

}  // namespace qor::client
