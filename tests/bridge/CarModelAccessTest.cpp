#include "client/game/CarAccess.h"
#include "client/game/EngineAccess.h"
#include "client/game/ModelAccess.h"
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

TEST_F(CarModelAccessTest, ACarTheRegistryRefusesIsDestroyedAndTheStepSaysWhere) {
  standin::StandinOptions options;
  options.refuseCarSetup = true;
  MakeGame(options);
  void* modelObject = client::AllocateModel();
  ASSERT_NE(modelObject, nullptr);
  int step = -1;
  EXPECT_EQ(client::SpawnGameCar(modelObject, nullptr, "qor_vehicle_1", Vec3{}, Vec3{0, 1, 0}, step), nullptr);
  EXPECT_EQ(step, 3);
  EXPECT_TRUE(standin->LogHas("DestroyEntity ")) << "the half-made car goes";
  standin->PutFaultAt(0x3A4DE0);
  EXPECT_EQ(client::SpawnGameCar(modelObject, nullptr, "qor_vehicle_2", Vec3{}, Vec3{0, 1, 0}, step), nullptr);
  EXPECT_EQ(step, 0);
}

}  // namespace
}  // namespace qor::test
