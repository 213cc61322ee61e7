// The decisions behind remote animations, fights and shots.

#include <gtest/gtest.h>

#include "client/game/remote/RemoteActionRules.h"

namespace qor::client {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr int64_t kSettle = 999'999'999;

TEST(RemoteActionRules, AnAnimationPlaysAtOnceOnlyOnASteeredCharacterThatHasSettled) {
  const struct {
    const char* what;
    bool hasCharacter, commandGiven;
    int64_t age;
    bool now;
  } cases[] = {
      {"settled and steered", true, true, 1000 * kMs, true},
      {"exactly the settle time is not more than it", true, true, kSettle, false},
      {"not steered yet", true, false, 5000 * kMs, false},
      {"no character", false, true, 5000 * kMs, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(MayPlayAnimationNow(c.hasCharacter, c.commandGiven, 10'000 * kMs, 10'000 * kMs + c.age, kSettle), c.now)
        << c.what;
  }
}

TEST(RemoteActionRules, AWaitingAnimationStartsOnAStandingSettledCharacterOnceItsBlockPassed) {
  const int64_t spawn = 10'000 * kMs, now = spawn + 2000 * kMs;
  const struct {
    const char* what;
    bool commandGiven, lastWasMove;
    int64_t spawnTime, blockedUntil;
    bool starts;
  } cases[] = {
      {"standing", true, false, spawn, 0, true},           {"block reached", true, false, spawn, now, true},
      {"block ahead", true, false, spawn, now + 1, false}, {"walking", true, true, spawn, 0, false},
      {"not steered", false, false, spawn, 0, false},      {"just made", true, false, now - 500 * kMs, 0, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MayStartPendingAnimation(c.commandGiven, c.lastWasMove, c.spawnTime, c.blockedUntil, now, kSettle),
              c.starts)
        << c.what;
}

TEST(RemoteActionRules, ARunningAnimationIsWatched) {
  const int64_t check = 300 * kMs;
  const struct {
    const char* what;
    AnimationWatchInput in;
    AnimationWatch watch;
  } cases[] = {
      {"one-off playing", {false, false, 5000 * kMs, 30, 5}, AnimationWatch::Playing},
      {"one-off done", {false, true, 10 * kMs, 0, 5}, AnimationWatch::Ended},
      {"loop done early is not judged yet", {true, true, check, 0, 5}, AnimationWatch::Playing},
      {"loop done after the check time", {true, true, check + 1, 0, 5}, AnimationWatch::GiveUp},
      {"loop within its drift", {true, false, 5000 * kMs, 5, 5}, AnimationWatch::Playing},
      {"loop drifted off", {true, false, 5000 * kMs, 5.01f, 5}, AnimationWatch::Restart},
      {"a loop that does not play is given up, not restarted", {true, true, check + 1, 9, 5}, AnimationWatch::GiveUp},
  };
  for (const auto& c : cases) EXPECT_EQ(WatchAnimation(c.in, check), c.watch) << c.what;
}

TEST(RemoteActionRules, ServerCharactersKeepCloserToTheirPlaces) {
  EXPECT_EQ(AnimationDriftLimit(0xDFFF), 5.0f);
  EXPECT_EQ(AnimationDriftLimit(0xE000), 1.0f);
  EXPECT_EQ(AnimationDriftLimit(0xFFFE), 1.0f);
  EXPECT_EQ(AnimationDriftLimit(0xFFFF), 5.0f);
  EXPECT_EQ(AnimationDriftLimit(3), 5.0f);
}

TEST(RemoteActionRules, MeleeTargetsAndWeapons) {
  EXPECT_EQ(MeleeTargetOf(kLocalPlayerTarget), MeleeTargetKind::Local);
  EXPECT_EQ(MeleeTargetOf(0xFFFE), MeleeTargetKind::Remote) << "the last server character";
  EXPECT_EQ(MeleeTargetOf(0xFFFF), MeleeTargetKind::None);
  EXPECT_EQ(MeleeTargetOf(0xFFFD), MeleeTargetKind::Remote);
  EXPECT_EQ(MeleeTargetOf(0), MeleeTargetKind::Remote);

  const struct {
    bool haveSample;
    uint8_t weapon, held;
  } weapons[] = {{false, 9, 1}, {true, 0, 1}, {true, 1, 1}, {true, 2, 2}, {true, 17, 17}};
  for (const auto& w : weapons) EXPECT_EQ(WeaponToHold(w.haveSample, w.weapon), w.held) << int{w.weapon};
  EXPECT_FALSE(HoldsWeapon(0));
  EXPECT_FALSE(HoldsWeapon(1));
  EXPECT_TRUE(HoldsWeapon(2));
}

}  // namespace
}  // namespace qor::client
