// Synced vehicles end to end: the test game server streams a vehicle and a player in it to the network client,
// whose GameDE shows the car "qor_vehicle_{id}" in the stand-in world with the player in its seat, following the
// server's states; the local player's own synced car goes out as vehicle states.

#include <cmath>

#include "client/game/CarAccess.h"
#include "tests/bridge/StandinServerFixture.h"
#include "tests/peers/game_server/GameServerLocalPlayer.h"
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

// Seats in a busy world: cars and characters that end while someone sits in them. The stand-in reuses freed
// memory at once and reports a seat or a character's car that names an ended entity as a fault, which the
// fixture's tear-down counts.
class SeatRoadTest : public VehicleRoadTest {
 protected:
  uint8_t* Player() { return static_cast<uint8_t*>(standin->Player()); }
  uint8_t* CarOf(uint8_t* character) { return standin::At<uint8_t*>(character, 0x80); }

  // Joined with car 9 streamed in; the local player sits in it at `seat`.
  uint8_t* InCar9(int seat, std::vector<std::vector<uint8_t>> more = {}) {
    more.insert(more.begin(), wire::BuildVehicleStreamIn(9, "smith_v8", At(-1500, 305)));
    Join(more);
    if (HasFatalFailure()) return nullptr;
    uint8_t* car = nullptr;
    EXPECT_TRUE(TickUntil([&] { return (car = standin->FindCar("qor_vehicle_9")) != nullptr; }));
    if (car != nullptr) standin->SeatInCar(Player(), car, seat);
    Ticks(2, kTick);
    return car;
  }

  // Joined with car 7 and Bob, who drives it east for 20 states; car 7, with his character in its seat.
  uint8_t* BobDrivesCar7() {
    Join({wire::BuildVehicleStreamIn(7, "shubert_e_six", At(-1480, 300)), wire::BuildPlayerJoined(2, "Bob")});
    if (HasFatalFailure()) return nullptr;
    KeepEveryState();
    bob = wire::Quantised(-14800, 3000, 20);
    bob.vehicle = 7;
    Drive(20);
    uint8_t* car = standin->FindCar("qor_vehicle_7");
    EXPECT_NE(car, nullptr);
    EXPECT_NE(standin->FindNamed("qor_ped_1"), nullptr);
    if (car == nullptr || standin->Occupant(car, 0) != standin->FindNamed("qor_ped_1")) return nullptr;
    return car;
  }

  // Bob's state and his car's, `steps` times, each a step of 0.5 m east.
  void Drive(int steps) {
    for (int i = 0; i < steps; ++i, ++driven) {
      const float x = -1480.0f + 0.5f * static_cast<float>(driven);
      bob.x = static_cast<int16_t>(std::lround(x * 10));
      bob.health = static_cast<uint8_t>(50 + driven % 50);  // marks the state, so the test sees it arrive
      Step({{wire::BuildPlayerStates({{2, bob}}), 1}, {wire::BuildVehicleState(7, At(x, 300, 10)), 1}}, [&] {
        const auto& players = net->remotePlayers();
        return players.count(2) != 0 && players.at(2).health == bob.health;
      });
    }
  }

  wire::QuantisedState bob;
  int driven = 0;

  bool SentVehicleState() {
    for (const ClientMessage& m : server->Messages())
      if (m.id() == 66) return true;
    return false;
  }
};

TEST_F(SeatRoadTest, TheServerRemovingTheCarWeDriveTakesUsOutFirst) {
  uint8_t* car = InCar9(0);
  ASSERT_NE(car, nullptr);
  ASSERT_TRUE(TickUntil([&] { return SentVehicleState(); }));
  server->Send(wire::BuildVehicleStreamOut(9));
  ASSERT_TRUE(TickUntil([&] { return LoggedContaining("[client] vehicle 9 removed"); }));
  Ticks(3, kTick);
  EXPECT_TRUE(standin->LogHas("CarCommand out seat 0 at once"));
  EXPECT_EQ(CarOf(Player()), nullptr);
  // The next car made takes the freed memory; nobody may still sit in it.
  uint8_t* next = standin->TrafficCar("smith_v8", -1400, 300, 2);
  ASSERT_EQ(next, car);
  Ticks(3, kTick);
  EXPECT_EQ(standin->Occupant(next, 0), nullptr);
}

TEST_F(SeatRoadTest, AConnectionResetWhileWeDriveTakesUsOutBeforeTheCarGoes) {
  ASSERT_NE(InCar9(0), nullptr);
  server->Disconnect();
  ASSERT_TRUE(server->WaitUntil([&] {
    net->Service();
    Ticks(1, kTick);
    return LoggedContaining("[client] vehicle 9 removed");
  }));
  Ticks(3, kTick);
  EXPECT_EQ(CarOf(Player()), nullptr);
}

TEST_F(SeatRoadTest, ADriverMadeAgainMidDriveIsPutIntoHisSeat) {
  uint8_t* car = BobDrivesCar7();
  ASSERT_NE(car, nullptr);
  // A skin change makes his character again while he drives on.
  server->Send(wire::BuildSetSkin(2, "TOMMY"));
  for (int i = 0; i < 12 && standin->FindNamed("qor_ped_2") == nullptr; ++i) Drive(5);
  uint8_t* remade = standin->FindNamed("qor_ped_2");
  ASSERT_NE(remade, nullptr);
  Drive(10);
  EXPECT_EQ(standin->Occupant(car, 0), remade);
  EXPECT_EQ(CarOf(remade), car);
  EXPECT_TRUE(LoggedContaining("[client] Bob put into vehicle 7 at once"));
}

TEST_F(SeatRoadTest, ADriverWhoLeavesLeavesHisSeatEmptyAndTheCarStays) {
  uint8_t* car = BobDrivesCar7();
  ASSERT_NE(car, nullptr);
  server->Send(wire::BuildPlayerLeft(2));
  ASSERT_TRUE(TickUntil([&] { return standin->FindNamed("qor_ped_1") == nullptr; }));
  Ticks(3, kTick);
  EXPECT_EQ(standin->Occupant(car, 0), nullptr);
  EXPECT_TRUE(standin->IsActive(car));
}

TEST_F(SeatRoadTest, APassengersCarFollowsTheDriversStatesAndHeSendsNoneOfHisOwn) {
  namespace w = wire;
  uint8_t* car = InCar9(1, {w::BuildPlayerJoined(2, "Bob")});
  ASSERT_NE(car, nullptr);
  KeepEveryState();
  const auto carX = [](int step) { return -1500.0f + 0.5f * static_cast<float>(step); };
  for (int step = 0; step < 40; ++step) {
    w::QuantisedState bob = w::Quantised(static_cast<int16_t>(std::lround(carX(step) * 10)), 3050, 20);
    bob.vehicle = 9;
    bob.health = static_cast<uint8_t>(50 + step);
    Step({{w::BuildPlayerStates({{2, bob}}), 1}, {w::BuildVehicleState(9, At(carX(step), 305, 10)), 1}}, [&] {
      const auto& players = net->remotePlayers();
      return players.count(2) != 0 && players.at(2).health == bob.health;
    });
  }
  EXPECT_EQ(CarOf(Player()), car);
  EXPECT_NEAR(standin->ViewCar(car).position[0], carX(39), 2.0f);
  EXPECT_FALSE(SentVehicleState()) << "a passenger's state of the car would pull it back for the others";
}

}  // namespace
}  // namespace qor::test
