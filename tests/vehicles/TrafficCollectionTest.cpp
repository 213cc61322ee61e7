// Traffic sharing against a small world of our own: the limits of one collection and of one send-away pass,
// and the tracks that tell a character's speed.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <mutex>

#include "client/game/traffic/TrafficSharing.h"
#include "client/game/vehicles/SyncedVehicles.h"
#include "tests/support/NullSyncedVehicleGame.h"

namespace qor::client {
namespace {

constexpr int64_t kMs = 1'000'000;

struct Entity {
  Vec3 position;
};

// Cars and characters around the origin, where the local character stands; every character came through the
// traffic's model loading.
class World : public ITrafficGame, public test::NullSyncedVehicleGame {
 public:
  std::deque<Entity> cars;
  std::deque<Entity> humans;
  Entity local;
  bool roleOurs = true;
  size_t carsAsked = 0, humansAsked = 0;  // the most asked of one enumeration
  std::vector<void*> deleted;

  bool WorldReady() override { return true; }
  bool TrafficOn() override { return true; }
  bool TrafficRoleOurs() override { return roleOurs; }
  void* LocalCharacter() override { return &local; }
  bool ReadEntityMatrix(void* entity, float m[12]) override {
    const Vec3& p = static_cast<Entity*>(entity)->position;
    const float values[12] = {1, 0, 0, p.x, 0, 1, 0, p.y, 0, 0, 1, p.z};
    std::copy(values, values + 12, m);
    return true;
  }
  size_t EnumerateCars(void** out, size_t max) override {
    carsAsked = std::max(carsAsked, max);
    const size_t n = std::min(max, cars.size());
    for (size_t i = 0; i < n; ++i) out[i] = &cars[i];
    return n;
  }
  size_t EnumerateHumans(void** out, uintptr_t* keys, size_t max) override {
    humansAsked = std::max(humansAsked, max);
    const size_t n = std::min(max, humans.size());
    for (size_t i = 0; i < n; ++i) {
      out[i] = &humans[i];
      if (keys != nullptr) keys[i] = 1;
    }
    return n;
  }
  std::string CarModelName(void*) override { return "Smith_V8"; }
  void ReadCarColours(void*, uint8_t out[2]) override { out[0] = out[1] = 0; }
  bool ReadCarState(void*, VehicleStateData&) override { return true; }
  uint32_t TrafficIdOf(void* entity) override {
    const auto address = reinterpret_cast<uintptr_t>(entity);
    return static_cast<uint32_t>(address >> 32) ^ static_cast<uint32_t>(address);
  }
  std::optional<std::string> TrafficModelPath(uintptr_t key) override {
    return key == 1 ? std::optional<std::string>("/sds/peds/civ_01.sds") : std::nullopt;
  }
  void* CarOfCharacter(void*) override { return nullptr; }
  int32_t SeatOf(void*, void*) override { return -1; }
  void AddActivity(void*, TrafficPedData&) override {}
  void AddRemoteCharacters(std::set<void*>&) override {}
  void* FindCarByTrafficId(uint32_t) override { return nullptr; }
  void EmptyCar(void*) override {}
  void TakeOutOfCar(void*) override {}
  int32_t DeleteEntities(void* const* entities, size_t count, void* spare) override {
    for (size_t i = 0; i < count; ++i)
      if (entities[i] != spare) deleted.push_back(entities[i]);
    return static_cast<int32_t>(deleted.size());
  }

  // Synced vehicles: none here.
};

struct Fixture {
  World world;
  std::mutex mainLock;
  SyncedVehicles vehicles{world, mainLock};
  TrafficSharing traffic{world, vehicles};
};

TEST(TrafficCollection, OneCollectionAndOnePassStayWithinTheirLimits) {
  Fixture f;
  for (int i = 0; i < 600; ++i) f.world.cars.push_back({{static_cast<float>(i % 100), 10, 0}});
  for (int i = 0; i < 600; ++i) f.world.humans.push_back({{10, static_cast<float>(i % 100), 0}});

  std::vector<TrafficCarData> cars;
  f.traffic.CollectCars(cars);
  EXPECT_EQ(cars.size(), kTrafficCarsCollected);
  EXPECT_EQ(cars[0].model, "smith_v8");
  std::vector<TrafficPedData> peds;
  f.traffic.CollectPeds(peds, 1000 * kMs);
  EXPECT_EQ(peds.size(), kTrafficPedsCollected);
  EXPECT_EQ(peds[0].model, "peds/civ_01");
  EXPECT_EQ(f.world.carsAsked, kTrafficScanned);
  EXPECT_EQ(f.world.humansAsked, kTrafficScanned);

  // Without the role, one pass takes the cars first and fills up with characters.
  f.world.roleOurs = false;
  f.world.carsAsked = f.world.humansAsked = 0;
  f.traffic.SendAway(2000 * kMs);
  ASSERT_EQ(f.world.deleted.size(), kTrafficSentAway);
  EXPECT_EQ(f.world.deleted[0], &f.world.cars[0]);
  EXPECT_EQ(f.world.deleted[kTrafficCarsSentAway - 1], &f.world.cars[kTrafficCarsSentAway - 1]);
  EXPECT_EQ(f.world.deleted[kTrafficCarsSentAway], &f.world.humans[0]);
  EXPECT_EQ(f.world.carsAsked, kTrafficCarsSentAway);
  EXPECT_EQ(f.world.humansAsked, kTrafficSentAway - kTrafficCarsSentAway);
}

TEST(TrafficCollection, ACharacterMissingFromOneCollectionStartsAgainStanding) {
  Fixture f;
  f.world.humans.push_back({{0, 5, 0}});
  f.world.humans.push_back({{0, 8, 0}});
  const auto collect = [&f](int64_t at) {
    std::vector<TrafficPedData> peds;
    f.traffic.CollectPeds(peds, at);
    return peds;
  };
  collect(1000 * kMs);
  f.world.humans[0].position.x = 2;          // 4 m/s over the next half second: a run
  f.world.humans[1].position = {0, 500, 0};  // out of reach for one collection
  std::vector<TrafficPedData> peds = collect(1500 * kMs);
  ASSERT_EQ(peds.size(), 1u);
  EXPECT_EQ(peds[0].state.moveState, 1);
  f.world.humans[1].position = {0, 9, 0};  // back, 1 m from where it was last seen
  peds = collect(2000 * kMs);
  ASSERT_EQ(peds.size(), 2u);
  EXPECT_EQ(peds[1].state.moveState, 3) << "its old track is gone";
}

}  // namespace
}  // namespace qor::client
