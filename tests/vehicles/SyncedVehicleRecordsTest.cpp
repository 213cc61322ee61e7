// Synced vehicles against a small world of our own: what the local player's cars report, the seat the game is
// asked for, the cars made and removed, and who owns them.

#include <gtest/gtest.h>

#include <algorithm>
#include <list>

#include "shared/Log.h"

#include "client/game/vehicles/SyncedVehicles.h"
#include "tests/support/NullSyncedVehicleGame.h"

namespace qor::client {
namespace {

constexpr int64_t kMs = 1'000'000;

struct Car {
  std::string model;
  int32_t seats = 4;
  std::string name;
};

// Cars that load at once, a local character that sits where it is told, and a game Lua that answers the seat
// chunk as it is told.
class World : public test::NullSyncedVehicleGame {
 public:
  int characters[2] = {};
  int which = 0;  // the local character is made anew by switching
  bool hasLocal = true;
  void* seatedIn = nullptr;
  int32_t seat = 0;
  bool roleOurs = true;
  std::list<Car> cars;
  std::vector<std::string> calls;
  // The seat chunk's answer: ok, result, error.
  bool luaOk = true;
  std::string luaResult = "1";
  std::string luaError;
  int seatAsks = 0;

  void* Local() { return &characters[which]; }

  void* LocalCharacter() override { return hasLocal ? Local() : nullptr; }
  void* CarOfCharacter(void* character) override { return character == Local() ? seatedIn : nullptr; }
  int32_t SeatOf(void* car, void* character) override { return car == seatedIn && character == Local() ? seat : -1; }
  int32_t SeatCount(void* car) override { return static_cast<Car*>(car)->seats; }
  bool TrafficRoleOurs() override { return roleOurs; }
  uint32_t TrafficIdOf(void* car) override {
    const auto address = reinterpret_cast<uintptr_t>(car);
    return static_cast<uint32_t>(address >> 32) ^ static_cast<uint32_t>(address);
  }
  void* RequestCarModel(const std::string& path) override {
    calls.push_back("request " + path);
    return &models.emplace_back(path);
  }
  void* ModelRequestState(void* wrapper, bool& failed) override {
    failed = wrapper == nullptr;
    return wrapper;
  }
  void* CreateCar(void* model, const std::string& name, const Vec3&, const Vec3&, int& step) override {
    step = 7;
    const std::string& path = *static_cast<std::string*>(model);
    const int32_t seats = path.find("bike") != std::string::npos ? 0 : 4;
    return &cars.emplace_back(Car{path, seats, name});
  }
  void RemoveCar(void* car, bool throughEntityTable) override {
    calls.push_back((throughEntityTable ? "delete " : "destroy ") + static_cast<Car*>(car)->name);
  }
  std::string CarModelName(void* car) override { return static_cast<Car*>(car)->model; }
  bool SetEntityName(void* entity, const std::string& name) override {
    static_cast<Car*>(entity)->name = name;
    return true;
  }
  bool ReadEntityMatrix(void*, float m[12]) override {
    std::fill(m, m + 12, 0.0f);
    return true;
  }
  bool ReadCarRotation(void*, Quat& out) override {
    out = Quat{};
    return true;
  }
  bool RunLua(const std::string& chunk, std::string& error, std::string* result) override {
    if (chunk.find("GetActualPlayerSeatIndex") == std::string::npos) {
      calls.push_back("own " + chunk.substr(chunk.find("qor_vehicle_"), 13));
      return true;
    }
    ++seatAsks;
    error = luaError;
    if (result != nullptr) *result = luaResult;
    return luaOk;
  }

 private:
  std::list<std::string> models;
};

struct Fixture {
  World world;
  std::mutex mainLock;
  SyncedVehicles vehicles{world, mainLock};
  int64_t now = 1000 * kMs;

  void* Spawn(uint16_t id, const std::string& model) {
    vehicles.OnSpawn(id, model, VehicleStateData{});
    vehicles.Update(now);
    return vehicles.CarOf(id);
  }
  void Tick(int64_t step = 50 * kMs) {
    now += step;
    vehicles.Update(now);
  }
};

bool Logged(const std::string& line) {
  const std::vector<std::string> lines = GetRecentLogLines();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(line) != std::string::npos; });
}

TEST(SyncedVehicleRecords, ATrafficCarIsReportedOncePerGettingIntoIt) {
  Fixture f;
  void* synced = f.Spawn(3, "smith_v8");
  ASSERT_NE(synced, nullptr);
  Car a{"a", 4, ""}, b{"b", 4, ""};
  const uint32_t idA = f.world.TrafficIdOf(&a), idB = f.world.TrafficIdOf(&b);
  const struct {
    void* car;  // where the local character sits; null on foot
    bool hasLocal;
    bool roleOurs;
    std::vector<uint32_t> reported;
  } steps[] = {
      {&a, true, true, {idA}},     // gets in
      {&a, true, true, {}},        // still in it
      {nullptr, false, true, {}},  // no local character: that is no getting out
      {&a, true, true, {}},        // ...so the same car is not reported again
      {nullptr, true, true, {}},   // on foot
      {&a, true, true, {idA}},     // in again
      {&b, true, false, {}},       // another client makes the traffic
      {synced, true, true, {}},    // a synced car is no traffic
      {&b, true, true, {idB}},     // ours again
  };
  for (size_t i = 0; i < std::size(steps); ++i) {
    f.world.seatedIn = steps[i].car;
    f.world.hasLocal = steps[i].hasLocal;
    f.world.roleOurs = steps[i].roleOurs;
    f.Tick();
    EXPECT_EQ(f.vehicles.TakeEnteredTrafficCars(), steps[i].reported) << "step " << i;
  }
}

TEST(SyncedVehicleRecords, TheSeatIsAskedOnceASecondPerCarAndAFailedAnswerKeepsIt) {
  Fixture f;
  void* first = f.Spawn(4, "smith_v8");
  void* second = f.Spawn(5, "smith_v8");
  f.world.seatedIn = first;
  f.world.luaResult = "3";
  f.Tick();
  EXPECT_EQ(f.vehicles.LocalSeat(), 2);
  EXPECT_TRUE(Logged("[client] seat 2 in vehicle 4 (game says 3)"));
  f.world.luaResult = "1";
  f.Tick(999 * kMs);
  EXPECT_EQ(f.world.seatAsks, 1) << "not again within the second";
  f.Tick(1 * kMs);
  EXPECT_EQ(f.world.seatAsks, 2);
  EXPECT_EQ(f.vehicles.LocalSeat(), 0);

  // Another car is asked about at once.
  f.world.seatedIn = second;
  f.world.luaResult = "2";
  f.Tick();
  EXPECT_EQ(f.world.seatAsks, 3);
  EXPECT_EQ(f.vehicles.LocalSeat(), 1);

  // Neither a failure nor an answer that is no seat changes it.
  f.world.luaOk = false;
  f.world.luaError = "no such seat query";
  f.Tick(kMs * 1000);
  EXPECT_TRUE(Logged("[client] seat: no such seat query"));
  f.world.luaOk = true;
  f.world.luaError.clear();
  f.world.luaResult = "driver";
  f.Tick(kMs * 1000);
  EXPECT_EQ(f.world.seatAsks, 5);
  EXPECT_EQ(f.vehicles.LocalSeat(), 1);

  // Out of a synced car and back into the same one: asked at once.
  f.world.seatedIn = nullptr;
  f.Tick();
  f.world.seatedIn = second;
  f.Tick();
  EXPECT_EQ(f.world.seatAsks, 6);
}

TEST(SyncedVehicleRecords, CarsAreMadeRemadeAndRemovedAsTheirRecordSays) {
  Fixture f;
  void* first = f.Spawn(1, "Smith_V8");
  f.Spawn(2, "Smith_V8");
  f.Spawn(3, "bike");
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(f.world.calls[0], "request /sds/Cars/smith_v8.sds");
  // One seat count per model, and none for a car without seats.
  const std::vector<VehicleSeatsData> seats = f.vehicles.TakeSeatCounts();
  ASSERT_EQ(seats.size(), 1u);
  EXPECT_EQ(seats[0].vehicle, 1);
  EXPECT_EQ(seats[0].seats, 4);

  // Spawned again: the old car goes first, and nothing knows it as the vehicle any more.
  void* again = f.Spawn(1, "Smith_V8");
  EXPECT_NE(again, first);
  EXPECT_EQ(f.vehicles.IdOf(first), std::nullopt);
  EXPECT_EQ(f.vehicles.IdOf(again), std::optional<uint16_t>(1));
  EXPECT_TRUE(f.vehicles.TakeSeatCounts().empty()) << "the model was reported";

  // An adopted car stays the vehicle through a spawn, and only the entity table takes it away.
  Car traffic{"shubert", 4, ""};
  f.vehicles.Adopt(9, &traffic);
  EXPECT_EQ(traffic.name, "qor_vehicle_9");
  f.world.calls.clear();
  f.vehicles.OnSpawn(9, "smith_v8", VehicleStateData{});
  EXPECT_EQ(f.vehicles.CarOf(9), &traffic);
  // The same car is no second vehicle.
  f.vehicles.Adopt(10, &traffic);
  EXPECT_EQ(f.vehicles.CarOf(10), nullptr);
  f.vehicles.Remove(9);
  f.vehicles.Remove(2);
  EXPECT_EQ(f.world.calls, (std::vector<std::string>{"delete qor_vehicle_9", "destroy qor_vehicle_2"}));
  EXPECT_EQ(f.vehicles.SyncedCars(), (std::set<void*>{again, f.vehicles.CarOf(3)}));

  // Each car is made the local character's once; a new character owns them all again.
  f.world.calls.clear();
  std::vector<uint16_t> owned;
  const auto own = [&owned](uint16_t vehicle) { owned.push_back(vehicle); };
  f.vehicles.Own(own);
  f.vehicles.Own(own);
  EXPECT_EQ(owned, (std::vector<uint16_t>{1, 3}));
  EXPECT_EQ(f.world.calls, (std::vector<std::string>{"own qor_vehicle_1", "own qor_vehicle_3"}));
  f.world.which = 1;
  f.vehicles.Own(own);
  EXPECT_EQ(owned, (std::vector<uint16_t>{1, 3, 1, 3}));
}

}  // namespace
}  // namespace qor::client
