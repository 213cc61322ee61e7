// The local player's state from the game's reads, and the local game-event lists with their targets.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <thread>

#include "client/game/combat/LocalEvents.h"
#include "client/game/local/LocalPlayerStateRules.h"

namespace qor::client {
namespace {

void ExpectDefaults(const PlayerStateData& s) {
  EXPECT_EQ(s.position.x, 0);
  EXPECT_EQ(s.position.y, 0);
  EXPECT_EQ(s.position.z, 0);
  EXPECT_EQ(s.heading, 0);
  EXPECT_EQ(s.moveState, 3);
  EXPECT_EQ(s.vehicle, 0xFFFF);
  EXPECT_EQ(s.seat, 0);
  EXPECT_EQ(s.health, 100);
  EXPECT_EQ(s.weapon, 0);
  EXPECT_FALSE(s.aiming);
}

LocalPlayerReads OnFootAt(float x, float y, float z) {
  LocalPlayerReads r;
  r.character = true;
  r.matrixRead = true;
  const float m[12] = {1, 0, 0, x, 0, 1, 0, y, 0, 0, 1, z};
  std::copy(m, m + 12, r.matrix);
  return r;
}

TEST(LocalPlayerState, DefaultsWithoutACharacterAMatrixOrAPlace) {
  ExpectDefaults(BuildLocalPlayerState({}));
  LocalPlayerReads noMatrix = OnFootAt(5, 5, 5);
  noMatrix.matrixRead = false;
  ExpectDefaults(BuildLocalPlayerState(noMatrix));
  LocalPlayerReads origin = OnFootAt(0, 0, 0);
  origin.moveState = 0;
  origin.weapon = 3;
  ExpectDefaults(BuildLocalPlayerState(origin));
  // In a car the car's matrix counts even at the origin.
  origin.inCar = true;
  EXPECT_EQ(BuildLocalPlayerState(origin).weapon, 3);
}

TEST(LocalPlayerState, ReadsBecomeTheState) {
  LocalPlayerReads r = OnFootAt(1, 2, 3);
  // Turned a quarter to the left: the forward column is (-1, 0, 0).
  const float turned[12] = {0, -1, 0, 1, 1, 0, 0, 2, 0, 0, 1, 3};
  std::copy(turned, turned + 12, r.matrix);
  r.moveState = 7;
  r.rawHealth = 360;
  r.weapon = 300;
  PlayerStateData s = BuildLocalPlayerState(r);
  EXPECT_EQ(s.position.y, 2);
  EXPECT_NEAR(s.heading, std::acos(-1.0f) / 2, 1e-6);
  EXPECT_EQ(s.moveState, 3);
  EXPECT_EQ(s.health, 50);
  EXPECT_EQ(s.weapon, 255);

  // A health that is no number counts as none read, not as a number the server would take.
  const std::pair<float, float> healths[] = {
      {1000, 100}, {-5, 0}, {720, 100}, {72, 10}, {std::numeric_limits<float>::quiet_NaN(), 100}};
  for (const auto& [raw, percent] : healths) {
    r.rawHealth = raw;
    EXPECT_FLOAT_EQ(BuildLocalPlayerState(r).health, percent) << raw;
  }
  r.rawHealth.reset();
  EXPECT_EQ(BuildLocalPlayerState(r).health, 100);
  r.moveState.reset();
  EXPECT_EQ(BuildLocalPlayerState(r).moveState, 3);
  r.moveState = 1;
  EXPECT_EQ(BuildLocalPlayerState(r).moveState, 1);
  r.weapon = -4;
  EXPECT_EQ(BuildLocalPlayerState(r).weapon, 0);
}

TEST(LocalPlayerState, AimingNeedsAWeaponTheBitAndASaneCamera) {
  LocalPlayerReads r = OnFootAt(1, 2, 3);
  r.aimingBit = true;
  r.cameraRead = true;
  const float camera[12] = {1, 0, 0, 10, 0, 1, 0, 20, 0, 0, 1, 30};  // looking along +y
  std::copy(camera, camera + 12, r.camera);
  r.fieldOfView = 1.2f;
  r.aspect = 1.7f;
  const struct {
    int32_t weapon;
    bool bit;
    float fov, aspect;
    bool aiming;
  } cases[] = {{2, true, 1.2f, 1.7f, true},   {1, true, 1.2f, 1.7f, false},  // fists never aim
               {2, false, 1.2f, 1.7f, false}, {2, true, 0.1f, 1.7f, false},  // field of view out of range
               {2, true, 3.0f, 1.7f, false},  {2, true, 1.2f, 0.1f, false}};
  for (const auto& c : cases) {
    r.weapon = c.weapon;
    r.aimingBit = c.bit;
    r.fieldOfView = c.fov;
    r.aspect = c.aspect;
    EXPECT_EQ(WantsAimPoint(c.weapon, c.bit), c.weapon > 1 && c.bit);
    const PlayerStateData s = BuildLocalPlayerState(r);
    EXPECT_EQ(s.aiming, c.aiming) << c.weapon << " " << c.fov << " " << c.aspect;
    if (c.aiming) {
      EXPECT_EQ(s.aimPoint.x, 10);
      EXPECT_EQ(s.aimPoint.y, 70);
      EXPECT_EQ(s.aimPoint.z, 30);
    }
  }
}

TEST(LocalPlayerState, VehicleOnlyForASyncedCar) {
  LocalPlayerReads r = OnFootAt(1, 2, 3);
  r.inCar = true;
  r.seat = 2;
  EXPECT_EQ(BuildLocalPlayerState(r).vehicle, 0xFFFF);  // a traffic car
  EXPECT_EQ(BuildLocalPlayerState(r).seat, 0);
  EXPECT_EQ(BuildLocalPlayerState(r).position.x, 1);  // ...but its place counts
  r.syncedVehicle = 9;
  EXPECT_EQ(BuildLocalPlayerState(r).vehicle, 9);
  EXPECT_EQ(BuildLocalPlayerState(r).seat, 2);
}

TEST(LocalEvents, CappedListsAreTakenWholeOnce) {
  std::mutex lock;
  std::vector<ShotData> shots;
  for (int i = 0; i < 64; ++i) EXPECT_TRUE(AppendCapped(lock, shots, ShotData{{float(i), 0, 0}, {}}, kMaxQueuedShots));
  EXPECT_FALSE(AppendCapped(lock, shots, ShotData{{64, 0, 0}, {}}, kMaxQueuedShots));  // the 65th is dropped
  std::vector<ShotData> taken = TakeAll(lock, shots);
  ASSERT_EQ(taken.size(), 64u);
  EXPECT_EQ(taken.back().from.x, 63);
  EXPECT_TRUE(TakeAll(lock, shots).empty());
  EXPECT_TRUE(AppendCapped(lock, shots, ShotData{}, kMaxQueuedShots));  // room again after the take

  std::vector<MeleeActionData> melee;
  for (int i = 0; i < 33; ++i) AppendCapped(lock, melee, MeleeActionData{uint8_t(i), 0, 0}, kMaxQueuedMeleeActions);
  taken.clear();
  const std::vector<MeleeActionData> actions = TakeAll(lock, melee);
  ASSERT_EQ(actions.size(), 32u);
  EXPECT_EQ(actions.back().action, 31);

  // A producer and a consumer at once: everything arrives exactly once.
  std::vector<uint32_t> cars;
  std::thread producer([&] {
    for (uint32_t i = 0; i < 5000; ++i) AppendCapped(lock, cars, i);
  });
  std::vector<uint32_t> seen;
  while (seen.size() < 5000) {
    for (uint32_t car : TakeAll(lock, cars)) seen.push_back(car);
  }
  producer.join();
  for (uint32_t i = 0; i < 5000; ++i) ASSERT_EQ(seen[i], i);
}

TEST(LocalEvents, TargetsOfFightsAndMoves) {
  const Vec3 me{0, 0, 0};
  const Vec3 north{0, 1, 0};
  const struct {
    const char* what;
    std::vector<CharacterPlace> around;
    uint16_t melee;
    std::optional<uint16_t> fight;
  } cases[] = {
      {"nobody", {}, 0xFFFF, std::nullopt},
      {"the nearest in front", {{1, {0, 1.5f, 0}}, {2, {0, 0.8f, 0}}}, 2, 2},
      {"exactly 3 m and 2 m are out", {{1, {0, 3, 0}}, {2, {0, -2, 0}}}, 0xFFFF, std::nullopt},
      {"a little behind is a move's target, not a fight's", {{1, {0, -0.4f, 0}}}, 1, std::nullopt},
      {"more behind is nobody's", {{1, {0, -0.6f, 0}}}, 0xFFFF, std::nullopt},
      {"at the side: a move's target; a fight needs it in front", {{1, {1, 0, 0}}}, 1, std::nullopt},
      {"1.5 m above is out of reach for a move", {{1, {0, 1, 1.5f}}}, 0xFFFF, 1},
      {"2.5 m in front: a move only", {{1, {0, 2.5f, 0}}}, 1, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(PickMeleeTarget(me, north, c.around), c.melee) << c.what;
    EXPECT_EQ(PickFightTarget(me, north, c.around), c.fight) << c.what;
  }

  EXPECT_EQ(AttackerOf(77, {{1, 5}, {2, 77}, {3, 77}}), 3);  // the last match
  EXPECT_EQ(AttackerOf(78, {{1, 5}, {2, 77}}), 0xFFFF);
  EXPECT_EQ(MeleeValue(0.25f), 0.25f);
  EXPECT_EQ(MeleeValue(NAN), 1.0f);
  EXPECT_EQ(MeleeValue(INFINITY), 1.0f);
}

}  // namespace
}  // namespace qor::client
