// The local player against a small world of our own: the passenger key and the end of getting into a car.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "client/game/local/LocalPlayer.h"

namespace qor::client {
namespace {

constexpr int64_t kS = 1'000'000'000;

struct Car {
  Vec3 position;
  int32_t seats = 4;
  std::set<int32_t> taken;
};

class World : public ILocalPlayerGame {
 public:
  int64_t now = 0;
  float local[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  void* sitsIn = nullptr;
  Car cars[2];
  std::set<int> keysDown;
  void* passengerCar = nullptr;
  std::vector<std::string> lua;
  std::vector<std::string> carCommands;

  int Count(const std::string& chunk) const {
    return static_cast<int>(std::count_if(lua.begin(), lua.end(),
                                          [&](const std::string& c) { return c.find(chunk) != std::string::npos; }));
  }

  int64_t Now() override { return now; }
  void* LocalCharacter() override { return local; }
  bool RunLua(const std::string& chunk, std::string&) override {
    lua.push_back(chunk);
    return true;
  }
  bool RunLuaWithModelPathFormat(const std::string&, const std::string& chunk, std::string& error) override {
    return RunLua(chunk, error);
  }
  bool ReadEntityMatrix(void* entity, float m[12]) override {
    if (entity == local) {
      std::copy(local, local + 12, m);
      return true;
    }
    const Vec3& p = static_cast<Car*>(entity)->position;
    const float at[12] = {1, 0, 0, p.x, 0, 1, 0, p.y, 0, 0, 1, p.z};
    std::copy(at, at + 12, m);
    return true;
  }
  bool SetPosition(void*, const Vec3&) override { return true; }
  bool SetDirection(void*, const Vec3&) override { return true; }
  bool ReadDeadFlag(void*, bool& dead) override {
    dead = false;
    return true;
  }
  bool WriteRawHealth(void*, float) override { return true; }
  bool WriteInvincible(void*, bool) override { return true; }
  bool ClearProtection(void*) override { return true; }
  uintptr_t KillMessageVtable() override { return 0; }
  uint32_t LocalPlayerGameId() override { return 1; }
  bool DamageCharacter(void*, void*) override { return true; }
  bool ReviveCharacter(void*, float) override { return true; }
  bool ActivateCharacter(void*) override { return true; }
  bool DeactivateCharacter(void*) override { return true; }
  std::vector<std::pair<int32_t, int32_t>> GameStatePairs() override { return {}; }
  bool SetCharacterState(void*, int) override { return true; }
  void SetRegenerates(bool) override {}
  uint32_t SelectedWeapon(void*) override { return 1; }
  bool SwitchWeapon(void*) override { return true; }
  bool PlayAnimation(void*, const std::string&, bool, GameHandle&) override { return true; }
  bool StopAnimation(void*) override { return true; }
  bool IsAnimationDone(void*) override { return true; }
  void ReleaseHandle(GameHandle&) override {}
  int32_t SetWalkStyle(void*, const std::string&) override { return 0; }
  int32_t GetWalkStyleIndex(void*) override { return 0; }
  bool ReadMovementFlags(void*, uint32_t&) override { return false; }
  bool WriteMovementFlags(void*, uint32_t) override { return true; }
  bool MovementLimitOn() override { return false; }
  bool GameKeyDown(int key) override { return keysDown.count(key) != 0; }
  void* CarOfCharacter(void*) override { return sitsIn; }
  bool ReadsOnFoot(void*) override { return sitsIn == nullptr; }
  bool ClearCharacterActions(void*) override { return true; }
  bool CarCommand(void*, void* car, int seat, bool enter, bool atOnce) override {
    carCommands.push_back(std::to_string(car == &cars[0] ? 0 : 1) + (enter ? " in " : " out ") + std::to_string(seat) +
                          (atOnce ? " at once" : ""));
    return true;
  }
  int32_t VehicleSeatCount(void* car) override { return static_cast<Car*>(car)->seats; }
  bool IsSeatFree(void* car, int32_t seat) override { return static_cast<Car*>(car)->taken.count(seat) == 0; }
  void SetPassengerCar(void* car) override { passengerCar = car; }
  void* CarOfVehicle(uint16_t vehicle) override { return vehicle < 2 ? &cars[vehicle] : nullptr; }
  std::vector<void*> SyncedCars() override { return {&cars[0], &cars[1]}; }
  void DropCopiesOfLocalLook() override {}
  void ApplyRemoteWalkStyles(std::map<uint16_t, WalkStyleState>&) override {}
};

struct LocalPlayerCars : ::testing::Test {
  World world;
  std::mutex mainLock;
  std::vector<std::function<void()>> jobs;
  LocalPlayer player{world, [this](std::function<void()>&& job) { jobs.push_back(std::move(job)); }, mainLock};

  void RunJobs() {
    for (auto& job : std::exchange(jobs, {})) job();
  }
  // The local player's steps of one tick, with the passenger key as given.
  void Tick(bool keyDown) {
    if (keyDown) {
      world.keysDown.insert('G');
    } else {
      world.keysDown.erase('G');
    }
    player.GetInAsPassenger();
    player.FinishGettingIn(world.now);
    RunJobs();
  }
};

TEST_F(LocalPlayerCars, ThePassengerKeyTakesTheFirstFreeSeatOfTheNearestCarOncePerPress) {
  world.cars[0].position = {0, 3.5f, 0};
  world.cars[1].position = {0, 2, 0};
  world.cars[1].taken = {1};
  world.cars[0].taken = {};
  Tick(true);
  Tick(true);  // held, not pressed again
  ASSERT_EQ(world.carCommands, std::vector<std::string>{"1 in 2"}) << "the nearer car, its first free seat";
  EXPECT_EQ(world.passengerCar, &world.cars[1]);
  EXPECT_EQ(world.Count("LockControls(true)"), 1);

  world.now += 1 * kS;
  Tick(false);
  EXPECT_EQ(world.Count("LockControls(false)"), 0) << "on the way to the seat";
  world.sitsIn = &world.cars[1];
  Tick(true);  // a press in a car does nothing
  EXPECT_EQ(world.Count("LockControls(false)"), 1) << "seated";
  EXPECT_EQ(world.carCommands.size(), 1u);
  EXPECT_EQ(world.passengerCar, &world.cars[1]) << "kept while he sits in it";

  world.sitsIn = nullptr;
  world.cars[1].taken = {1, 2, 3};  // no free seat: the other car is out of reach at 4 m
  world.cars[0].position = {0, 4, 0};
  Tick(false);
  EXPECT_EQ(world.passengerCar, nullptr) << "on foot again";
  Tick(true);
  EXPECT_EQ(world.carCommands.size(), 1u);
}

TEST_F(LocalPlayerCars, TheControlsComeBackAtTheDeadlineWhenTheCarIsNeverReachedUnlessFrozen) {
  const struct {
    bool animated;
    bool frozen;
    int64_t deadline;
  } cases[] = {{false, false, 2 * kS}, {true, false, 10 * kS}, {true, true, 10 * kS}};
  for (const auto& c : cases) {
    World w;
    std::vector<std::function<void()>> queued;
    LocalPlayer p{w, [&](std::function<void()>&& job) { queued.push_back(std::move(job)); }, mainLock};
    p.SetOption(PlayerOption::Freeze, c.frozen ? 1 : 0);
    p.PutInVehicle(0, 0, c.animated);
    for (auto& job : std::exchange(queued, {})) job();
    const int unlocks = w.Count("LockControls(false)");  // the freeze option's own chunk among them
    ASSERT_EQ(w.carCommands.size(), 1u);
    EXPECT_EQ(w.passengerCar, nullptr) << "the driver's seat";
    w.now = c.deadline - 1;
    p.FinishGettingIn(w.now);
    EXPECT_EQ(w.Count("LockControls(false)"), unlocks) << c.deadline;
    w.now = c.deadline;
    p.FinishGettingIn(w.now);
    p.FinishGettingIn(w.now);
    EXPECT_EQ(w.Count("LockControls(false)"), unlocks + (c.frozen ? 0 : 1)) << c.deadline;
  }
}

}  // namespace
}  // namespace qor::client
