#include "client/game/engine/CarAccess.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/ModelAccess.h"
#include "tests/bridge/StandinFixture.h"

namespace qor::test {
namespace {

class CarModelAccessTest : public StandinTest {};

TEST_F(CarModelAccessTest, TrafficCarsAreFoundByIdWhileActive) {
  MakeGame();
  uint8_t* car = standin->NewEntity(18, "car");
  uint8_t* parked = standin->NewEntity(18, "parked");
  *reinterpret_cast<uint32_t*>(car + 0x28) |= 1;
  EXPECT_EQ(client::FindCarByTrafficId(client::TrafficIdOf(car)), car);
  EXPECT_EQ(client::FindCarByTrafficId(client::TrafficIdOf(parked)), nullptr) << "inactive";
  const uint64_t address = reinterpret_cast<uint64_t>(car);
  EXPECT_EQ(client::TrafficIdOf(car), static_cast<uint32_t>(address >> 32) ^ static_cast<uint32_t>(address));
}

TEST_F(CarModelAccessTest, CarValuesReadAndWriteWhereTheGameKeepsThem) {
  alignas(8) uint8_t car[0xC00] = {};
  car[0xB7C] = 0xFE;  // only bits 0-1 count
  *reinterpret_cast<uint32_t*>(car + 0xA00) = 0x40;
  EXPECT_EQ(client::ReadCarFlags(car), 6);
  ASSERT_TRUE(client::SetCarEngine34(car, 0.25f, 0.75f));
  ASSERT_TRUE(client::SetCarEngine1(car, 3.5f));
  float e3 = 0, e4 = 0, e1 = 0, e2 = 0;
  Vec3 velocity;
  ASSERT_TRUE(client::ReadCarEngine34(car, e3, e4));
  EXPECT_EQ(e3, 0.25f);
  EXPECT_EQ(e4, 0.75f);
  ASSERT_TRUE(client::ReadCarVelocityEngine12(car, velocity, e1, e2));
  EXPECT_EQ(e1, 3.5f);
  EXPECT_EQ(*reinterpret_cast<float*>(car + 0x62C), 3.5f);
  EXPECT_EQ(client::ReadCarFlags(reinterpret_cast<void*>(0x10)), 0);
  Quat q;
  EXPECT_FALSE(client::ReadCarRotation(reinterpret_cast<void*>(0x10), q));
}

TEST_F(CarModelAccessTest, ModelRequestStates) {
  alignas(8) uint8_t request[0x20] = {};
  bool failed = false;
  EXPECT_EQ(client::ModelRequestState(nullptr, failed), nullptr);
  EXPECT_TRUE(failed);
  *reinterpret_cast<int32_t*>(request + 8) = 1;
  EXPECT_EQ(client::ModelRequestState(request, failed), nullptr);
  EXPECT_FALSE(failed) << "still loading";
  *reinterpret_cast<int32_t*>(request + 8) = 3;
  EXPECT_EQ(client::ModelRequestState(request, failed), nullptr);
  EXPECT_TRUE(failed);
  *reinterpret_cast<int32_t*>(request + 8) = 2;
  *reinterpret_cast<void**>(request + 0x10) = request;
  EXPECT_EQ(client::ModelRequestState(request, failed), request);
  EXPECT_FALSE(failed);
  EXPECT_EQ(client::ModelId(reinterpret_cast<void*>(0x10)), -1);
  EXPECT_EQ(client::ModelOfWrapper(reinterpret_cast<void*>(0x10)), nullptr);
}

struct FailedCarCase {
  const char* faultingCall;  // empty: the registry refuses the set-up
  int step;
};

TEST_F(CarModelAccessTest, ACarThatFailsAStepIsDestroyedAndTheStepSaysWhere) {
  MakeGame();
  void* request = client::RequestModelByPath("/sds/Cars/smith_v8.sds");
  standin->LogicTick();
  bool failed = false;
  void* model = client::ModelRequestState(request, failed);
  ASSERT_NE(model, nullptr);
  int step = -1;
  uint8_t* whole = static_cast<uint8_t*>(
      client::SpawnGameCar(client::AllocateModel(), model, "qor_vehicle_1", Vec3{1, 2, 3}, Vec3{0, 1, 0}, step));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(step, 7);
  EXPECT_TRUE(standin->ViewCar(whole).active);
  EXPECT_FALSE(standin->ViewCar(whole).destroyed);

  const FailedCarCase cases[] = {
      {"SetModel", 2}, {"", 3}, {"Setup", 5}, {"SetPosition", 6}, {"SetDirection", 6}, {"PhysicsReset", 7},
  };
  int made = 1;
  for (const FailedCarCase& c : cases) {
    const std::string label = *c.faultingCall != 0 ? c.faultingCall : "refused set-up";
    standin->options.faultingCarCall = c.faultingCall;
    standin->options.refuseCarSetup = *c.faultingCall == 0;
    expectedFaults += *c.faultingCall != 0;
    const std::string name = "qor_vehicle_" + std::to_string(++made);
    step = -1;
    EXPECT_EQ(client::SpawnGameCar(client::AllocateModel(), model, name, Vec3{1, 2, 3}, Vec3{0, 1, 0}, step), nullptr)
        << label;
    EXPECT_EQ(step, c.step) << label;
    uint8_t* car = standin->Cars().back();
    ASSERT_NE(car, whole) << label;
    EXPECT_TRUE(standin->ViewCar(car).destroyed) << label << ": no half-made car is left in the world";
    if (c.step >= 6) {
      EXPECT_EQ(standin->FindCar(name), car) << label << ": it had its name";
    }
  }

  standin->options.faultingCarCall.clear();
  standin->options.refuseCarSetup = false;
  standin->PutFaultAt(0x3A4DE0);
  const size_t cars = standin->Cars().size();
  EXPECT_EQ(client::SpawnGameCar(client::AllocateModel(), model, "qor_vehicle_9", Vec3{}, Vec3{0, 1, 0}, step),
            nullptr);
  EXPECT_EQ(step, 0);
  EXPECT_EQ(standin->Cars().size(), cars) << "no car was made";
}

}  // namespace
}  // namespace qor::test
