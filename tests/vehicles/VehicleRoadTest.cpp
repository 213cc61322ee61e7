// Synced vehicles end to end: the test game server streams a vehicle and a player in it to the network client,
// whose GameDE shows the car "qor_vehicle_{id}" in the stand-in world with the player in its seat, following the
// server's states; the local player's own synced car goes out as vehicle states.

#include <cmath>

#include "client/game/CarAccess.h"
#include "tests/bridge/StandinServerFixture.h"
#include "tests/peers/game_server/GameServerVehicles.h"

namespace qor::test {
namespace {

class VehicleRoadTest : public StandinServerTest {
 protected:
  static wire::VehicleWireState At(float x, float y, float vx = 0) {
    wire::VehicleWireState s;
    s.position = {x, y, 2};
    s.velocity = {vx, 0, 0};
    return s;
  }
};

TEST_F(VehicleRoadTest, TheServersCarCarriesARemotePlayerAndOurCarsStateGoesOut) {
  namespace w = wire;
  ASSERT_NO_FATAL_FAILURE(
      Join({w::BuildVehicleStreamIn(7, "shubert_e_six", At(-1480, 300)), w::BuildPlayerJoined(2, "Bob"),
            w::BuildVehicleStreamIn(9, "smith_v8", At(-1500, 305))}));
  KeepEveryState();

  // Bob drives car 7 east at 10 m/s; the server sends his state and the car's every 50 ms.
  const auto carX = [](int step) { return -1480.0f + 0.5f * static_cast<float>(step); };
  uint8_t* car = nullptr;
  for (int step = 0; step < 40; ++step) {
    w::QuantisedState bob = w::Quantised(static_cast<int16_t>(std::lround(carX(step) * 10)), 3000, 20);
    bob.vehicle = 7;
    bob.health = static_cast<uint8_t>(50 + step);  // marks the state, so the test sees it arrive
    Step({{w::BuildPlayerStates({{2, bob}}), 1}, {w::BuildVehicleState(7, At(carX(step), 300, 10)), 1}}, [&] {
      const auto& players = net->remotePlayers();
      return players.count(2) != 0 && players.at(2).health == bob.health;
    });
    if (car == nullptr) car = standin->FindCar("qor_vehicle_7");
  }
  ASSERT_NE(car, nullptr);
  EXPECT_TRUE(standin->IsActive(car));
  // Steered by velocity towards the newest state: within a couple of metres of it.
  EXPECT_NEAR(standin->ViewCar(car).position[0], carX(39), 2.0f);
  uint8_t* bob = standin->FindNamed("qor_ped_1");
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(standin->Occupant(car, 0), bob);

  // The local player sits in car 9: its state goes out as vehicle 9's, on the unreliable channel.
  uint8_t* ours = standin->FindCar("qor_vehicle_9");
  ASSERT_NE(ours, nullptr);
  standin->SeatInCar(static_cast<uint8_t*>(standin->Player()), ours, 0);
  std::optional<w::ClientVehicleState> sent;
  ASSERT_TRUE(TickUntil([&] {
    for (const ClientMessage& m : server->Messages())
      if (m.id() == 66) sent = w::ParseClientVehicleState(m.bytes);
    return sent.has_value();
  }));
  EXPECT_EQ(sent->vehicle, 9);
  EXPECT_FLOAT_EQ(sent->state.position[0], -1500);
  EXPECT_FLOAT_EQ(sent->state.rotation[3], 1);
  EXPECT_TRUE(server->ChannelFaults().empty());

  // Stream-out: the car goes.
  server->Send(w::BuildVehicleStreamOut(7));
  ASSERT_TRUE(TickUntil([&] { return !standin->IsActive(car); }));
}

TEST_F(VehicleRoadTest, OurTrafficGoesToTheServerUntilTheRoleGoesElsewhere) {
  namespace w = wire;
  ASSERT_NO_FATAL_FAILURE(Join({w::BuildTrafficRole(true), w::BuildVehicleStreamIn(7, "smith_v8", At(-1480, 300)),
                                w::BuildPlayerJoined(2, "Bob")}));
  KeepEveryState();
  uint8_t* car = standin->TrafficCar("Shubert_E_Six", -1490, 310, 2);
  uint8_t* ped = standin->TrafficPed("peds/civ_01", -1495, 305, 2);
  w::QuantisedState bob = w::Quantised(-14950, 2990, 20);
  std::optional<std::vector<w::TrafficCarEntry>> cars;
  std::optional<std::vector<w::TrafficPedEntry>> peds;
  ASSERT_TRUE(server->WaitUntil([&] {
    server->Send(w::BuildPlayerStates({{2, bob}}), 1);
    net->Service();
    Ticks(1, kTick);
    for (const ClientMessage& m : server->Messages()) {
      if (m.id() == 71) cars = w::ParseTrafficCars(m.bytes);
      if (m.id() == 75) peds = w::ParseTrafficPeds(m.bytes);
    }
    return cars && peds && standin->FindCar("qor_vehicle_7") != nullptr && standin->FindNamed("qor_ped_1") != nullptr;
  }));
  ASSERT_EQ(cars->size(), 1u) << "the synced car is not traffic";
  EXPECT_EQ((*cars)[0].id, client::TrafficIdOf(car));
  EXPECT_EQ((*cars)[0].model, "shubert_e_six");
  ASSERT_EQ(peds->size(), 1u) << "Bob's character is not traffic";
  EXPECT_EQ((*peds)[0].id, client::TrafficIdOf(ped));
  EXPECT_EQ((*peds)[0].model, "peds/civ_01");
  EXPECT_FLOAT_EQ((*peds)[0].position[1], 305);

  // Another client makes the traffic now: ours goes, what the server shows us stays.
  server->Send(w::BuildTrafficRole(false));
  ASSERT_TRUE(TickUntil([&] { return !standin->IsActive(car) && !standin->IsActive(ped); }));
  EXPECT_TRUE(standin->IsActive(standin->FindCar("qor_vehicle_7")));
  EXPECT_TRUE(standin->IsActive(standin->FindNamed("qor_ped_1")));
  EXPECT_TRUE(server->ChannelFaults().empty());
}

}  // namespace
}  // namespace qor::test
