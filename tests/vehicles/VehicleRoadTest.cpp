// Synced vehicles end to end: the test game server streams a vehicle and a player in it to the network client,
// whose GameDE shows the car "qor_vehicle_{id}" in the stand-in world with the player in its seat, following the
// server's states; the local player's own synced car goes out as vehicle states.

#include <algorithm>
#include <cmath>
#include <map>

#include "client/game/engine/CarAccess.h"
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

// The server's seats as they change: a driver streamed in driving, a change of car or seat, a car made again
// under its id, two states naming one seat, a car streamed out under a character made anew in it.
class SeatChangeRoadTest : public SeatRoadTest {
 protected:
  static wire::QuantisedState In(uint16_t vehicle, uint8_t seat, float x = -1480, float y = 300) {
    wire::QuantisedState s =
        wire::Quantised(static_cast<int16_t>(std::lround(x * 10)), static_cast<int16_t>(std::lround(y * 10)), 20);
    s.vehicle = vehicle;
    s.seat = seat;
    return s;
  }
  static wire::QuantisedState OnFoot(float x, float y) {
    return wire::Quantised(static_cast<int16_t>(std::lround(x * 10)), static_cast<int16_t>(std::lround(y * 10)), 20);
  }

  // Everybody's state, once a tick for `ticks` ticks, each marked by its health so that the test sees it arrive.
  void States(std::map<uint16_t, wire::QuantisedState> players, int ticks) {
    for (int i = 0; i < ticks; ++i, ++marks) {
      std::vector<std::pair<uint16_t, wire::QuantisedState>> list;
      for (auto& [id, state] : players) {
        state.health = static_cast<uint8_t>(50 + marks % 50);
        list.emplace_back(id, state);
      }
      Step({{wire::BuildPlayerStates(list), 0}}, [&] {
        for (const auto& [id, state] : list) {
          const auto& known = net->remotePlayers();
          if (known.count(id) == 0 || known.at(id).health != state.health) return false;
        }
        return true;
      });
    }
  }

  // Joined with the vehicles streamed in, once their cars stand in the world.
  void JoinWithCars(std::vector<uint16_t> vehicles, std::vector<std::vector<uint8_t>> more) {
    std::vector<std::vector<uint8_t>> messages;
    for (uint16_t v : vehicles)
      messages.push_back(wire::BuildVehicleStreamIn(v, "smith_v8", At(-1480 + 10.0f * (v - 7), 300)));
    messages.insert(messages.end(), more.begin(), more.end());
    ASSERT_NO_FATAL_FAILURE(Join(messages));
    ASSERT_TRUE(TickUntil([&] {
      for (uint16_t v : vehicles)
        if (Car(v) == nullptr) return false;
      return true;
    }));
  }

  uint8_t* Car(uint16_t vehicle) { return standin->FindCar("qor_vehicle_" + std::to_string(vehicle)); }
  uint8_t* Ped(int n) { return standin->FindNamed("qor_ped_" + std::to_string(n)); }

  int marks = 0;
};

// His state in a car comes with the car, which this client has not made yet: hidden until it stands there, then
// seated, and shown on foot when he gets out; Bob walked here before, Carl's very first state is in the car.
TEST_F(SeatChangeRoadTest, ADriverStreamedInDrivingIsShownInHisSeatAndOnFootWhenHeGetsOut) {
  ASSERT_NO_FATAL_FAILURE(Join({wire::BuildPlayerJoined(2, "Bob"), wire::BuildPlayerJoined(3, "Carl")}));
  States({{2, OnFoot(-1480, 305)}}, 10);
  uint8_t* bob = Ped(1);
  ASSERT_NE(bob, nullptr);
  standin->options.carModelLoadTicks = 5;  // the car stands in the world some ticks after their states
  std::vector<std::pair<uint16_t, wire::QuantisedState>> first = {{2, In(7, 0)}, {3, In(7, 1)}};
  first[0].second.health = 17;
  Step({{wire::BuildVehicleStreamIn(7, "smith_v8", At(-1480, 300)), 0}, {wire::BuildPlayerStates(first), 0}},
       [&] { return net->remotePlayers().at(2).health == 17; });
  States({{2, In(7, 0)}, {3, In(7, 1)}}, 40);
  uint8_t* car = Car(7);
  uint8_t* carl = Ped(2);
  ASSERT_NE(car, nullptr);
  ASSERT_NE(carl, nullptr);
  for (uint8_t* ped : {bob, carl}) {
    EXPECT_TRUE(standin->IsActive(ped));
    EXPECT_EQ(CarOf(ped), car);
  }
  EXPECT_EQ(standin->Occupant(car, 0), bob);
  EXPECT_EQ(standin->Occupant(car, 1), carl);

  States({{2, OnFoot(-1477, 300)}, {3, OnFoot(-1483, 300)}}, 40);
  for (uint8_t* ped : {bob, carl}) {
    EXPECT_TRUE(standin->IsActive(ped));
    EXPECT_EQ(CarOf(ped), nullptr);
  }
  EXPECT_EQ(standin->Occupant(car, 0), nullptr);
  EXPECT_EQ(standin->Occupant(car, 1), nullptr);
}

// A driver who streams in while his car stands here already is made where his state puts him, which is where the
// car is: he sits down at once, rather than walking to its door from inside it. Beside the car on foot later, he
// walks in as anybody near a car does.
TEST_F(SeatChangeRoadTest, ADriverStreamedInWhereHisCarStandsSitsDownAtOnce) {
  ASSERT_NO_FATAL_FAILURE(JoinWithCars({7}, {wire::BuildPlayerJoined(2, "Bob")}));
  const auto carCommands = [&](size_t from, const std::string& line) {
    const std::vector<std::string> log = standin->CallLog();
    return std::count(log.begin() + static_cast<std::ptrdiff_t>(from), log.end(), line);
  };
  size_t calls = standin->CallLog().size();
  States({{2, In(7, 0)}}, 5);
  uint8_t* bob = Ped(1);
  ASSERT_NE(bob, nullptr);
  EXPECT_EQ(standin->Occupant(Car(7), 0), bob);
  EXPECT_EQ(carCommands(calls, "CarCommand in seat 0 at once"), 1);
  EXPECT_EQ(carCommands(calls, "CarCommand in seat 0 walking"), 0);

  States({{2, OnFoot(-1478, 300)}}, 10);
  ASSERT_EQ(CarOf(bob), nullptr);
  calls = standin->CallLog().size();
  States({{2, In(7, 0)}}, 5);
  EXPECT_EQ(standin->Occupant(Car(7), 0), bob);
  EXPECT_EQ(carCommands(calls, "CarCommand in seat 0 walking"), 1);
  EXPECT_EQ(carCommands(calls, "CarCommand in seat 0 at once"), 0);
}

TEST_F(SeatChangeRoadTest, ADirectChangeOfCarOrSeatAndACarMadeAgainUnderHimAreFollowed) {
  ASSERT_NO_FATAL_FAILURE(JoinWithCars({7, 9}, {wire::BuildPlayerJoined(2, "Bob")}));
  States({{2, In(7, 0)}}, 10);
  uint8_t* bob = Ped(1);
  ASSERT_NE(bob, nullptr);
  ASSERT_EQ(standin->Occupant(Car(7), 0), bob);

  // From car 7 straight into car 9, then from its passenger seat to the wheel.
  States({{2, In(9, 1, -1460)}}, 10);
  EXPECT_EQ(standin->Occupant(Car(7), 0), nullptr);
  EXPECT_EQ(standin->Occupant(Car(9), 1), bob);
  EXPECT_EQ(CarOf(bob), Car(9));
  States({{2, In(9, 0, -1460)}}, 10);
  EXPECT_EQ(standin->Occupant(Car(9), 1), nullptr);
  EXPECT_EQ(standin->Occupant(Car(9), 0), bob);

  // Car 9 made again under its id while he drives it: he sits in the new one.
  const uint32_t made = standin::At<uint32_t>(Car(9), 0x24);
  server->Send(wire::BuildVehicleStreamOut(9));
  server->Send(wire::BuildVehicleStreamIn(9, "smith_v8", At(-1460, 300)));
  States({{2, In(9, 0, -1460)}}, 20);
  uint8_t* again = Car(9);
  ASSERT_NE(again, nullptr);
  ASSERT_NE(standin::At<uint32_t>(again, 0x24), made) << "a new car";
  EXPECT_TRUE(standin->IsActive(bob));
  EXPECT_EQ(standin->Occupant(again, 0), bob);
  EXPECT_EQ(CarOf(bob), again);
}

// Nobody is told into a seat someone else holds: the entry waits, said once, until the seat is free.
TEST_F(SeatChangeRoadTest, TwoStatesNamingOneSeatSeatOneAndTheOtherWaits) {
  uint8_t* ours = InCar9(0, {wire::BuildPlayerJoined(2, "Bob"), wire::BuildPlayerJoined(3, "Carl")});
  ASSERT_NE(ours, nullptr);
  // Bob's state names our seat; Carl's a seat of his own, then the one Bob moves to.
  States({{2, In(9, 0, -1500, 305)}, {3, In(9, 1, -1500, 305)}}, 10);
  uint8_t* bob = Ped(1);
  uint8_t* carl = Ped(2);
  ASSERT_NE(bob, nullptr);
  ASSERT_NE(carl, nullptr);
  EXPECT_EQ(standin->Occupant(ours, 0), Player());
  EXPECT_EQ(standin->Occupant(ours, 1), carl);
  EXPECT_EQ(CarOf(bob), nullptr);
  EXPECT_EQ(CountLogged("[client] Bob waits for seat 0 of vehicle 9: someone else sits there"), 1u);
  States({{2, In(9, 1, -1500, 305)}, {3, In(9, 2, -1500, 305)}}, 10);
  EXPECT_EQ(standin->Occupant(ours, 1), bob);
  EXPECT_EQ(standin->Occupant(ours, 2), carl);

  // The server puts us into car 7's seat that Dan holds: we get in once he moves over.
  server->Send(wire::BuildVehicleStreamIn(7, "smith_v8", At(-1480, 300)));
  server->Send(wire::BuildPlayerJoined(4, "Dan"));
  ASSERT_TRUE(TickUntil([&] { return Car(7) != nullptr; }));
  States({{4, In(7, 0)}}, 10);
  uint8_t* dan = Ped(3);
  ASSERT_NE(dan, nullptr);
  ASSERT_EQ(standin->Occupant(Car(7), 0), dan);
  server->Send(wire::BuildPutInVehicle(7, 0, 1));
  States({{4, In(7, 0)}}, 10);
  EXPECT_EQ(CarOf(Player()), ours);
  EXPECT_EQ(standin->Occupant(Car(7), 0), dan);
  EXPECT_EQ(CountLogged("[client] seat 0 of vehicle 7 is taken: we get in once it is free"), 1u);
  States({{4, In(7, 1)}}, 10);
  EXPECT_EQ(standin->Occupant(Car(7), 0), Player());
  EXPECT_EQ(standin->Occupant(Car(7), 1), dan);
}

// A walk to a car's door takes a while, and the seat is the walker's meanwhile: a second player whose state names
// it waits, said once, and gets in once the first has moved over; between us and a remote player alike.
TEST_F(SeatChangeRoadTest, ASeatSomebodyWalksToIsWaitedFor) {
  ASSERT_NO_FATAL_FAILURE(
      JoinWithCars({7, 9}, {wire::BuildPlayerJoined(2, "Bob"), wire::BuildPlayerJoined(3, "Carl")}));
  standin->options.walkingEntryTicks = 10;
  States({{2, OnFoot(-1478, 302)}, {3, OnFoot(-1482, 302)}}, 10);
  uint8_t* bob = Ped(1);
  uint8_t* carl = Ped(2);
  ASSERT_NE(bob, nullptr);
  ASSERT_NE(carl, nullptr);
  States({{2, In(7, 0, -1478, 302)}, {3, In(7, 0, -1482, 302)}}, 20);
  EXPECT_EQ(standin->Occupant(Car(7), 0), bob);
  EXPECT_EQ(CarOf(carl), nullptr);
  EXPECT_EQ(CountLogged("[client] Carl waits for seat 0 of vehicle 7: someone else sits there"), 1u);
  States({{2, In(7, 1)}, {3, In(7, 0, -1482, 302)}}, 20);
  EXPECT_EQ(standin->Occupant(Car(7), 1), bob);
  EXPECT_EQ(standin->Occupant(Car(7), 0), carl);

  // We walk to seat 2 as Carl's state moves him there.
  server->Send(wire::BuildPutInVehicle(7, 2, 0));
  States({{2, In(7, 1)}, {3, In(7, 0)}}, 3);
  States({{2, In(7, 1)}, {3, In(7, 2)}}, 20);
  EXPECT_EQ(standin->Occupant(Car(7), 2), Player());
  EXPECT_EQ(CarOf(carl), nullptr);
  EXPECT_EQ(CountLogged("[client] Carl waits for seat 2 of vehicle 7: someone else sits there"), 1u);

  // Bob walks to car 9's wheel as the server puts us there.
  States({{2, OnFoot(-1458, 302)}, {3, In(7, 3)}}, 60);
  States({{2, In(9, 0, -1458, 302)}, {3, In(7, 3)}}, 5);
  ASSERT_EQ(CountLogged("[client] Bob gets into vehicle 9 (seat 0)"), 1u) << "Bob walks to the door";
  server->Send(wire::BuildPutInVehicle(9, 0, 0));
  States({{2, In(9, 0, -1458, 302)}, {3, In(7, 3)}}, 20);
  EXPECT_EQ(standin->Occupant(Car(9), 0), bob);
  EXPECT_EQ(CarOf(Player()), Car(7));
  EXPECT_EQ(CountLogged("[client] seat 0 of vehicle 9 is taken: we get in once it is free"), 1u);
  EXPECT_EQ(FaultLines(), std::vector<std::string>{});
}

// A put-in that waits for its seat is the server's word of that moment: once it has killed or respawned us, a seat
// that comes free later takes us nowhere.
TEST_F(SeatChangeRoadTest, APutInWaitingForItsSeatEndsWithADeathOrARespawn) {
  ASSERT_NO_FATAL_FAILURE(JoinWithCars({7}, {wire::BuildPlayerJoined(4, "Dan")}));
  States({{4, In(7, 0)}}, 10);
  ASSERT_EQ(standin->Occupant(Car(7), 0), Ped(1));
  for (const bool respawnOnly : {false, true}) {
    SCOPED_TRACE(respawnOnly ? "respawned" : "killed and respawned");
    server->Send(wire::BuildPutInVehicle(7, 0, 1));
    States({{4, In(7, 0)}}, 5);
    if (!respawnOnly) server->Send(wire::BuildKill());
    server->Send(wire::BuildRespawn(-1500, 300, 2, 0, 100));
    States({{4, In(7, 0)}}, 10);
    States({{4, In(7, 1)}}, 10);
    EXPECT_EQ(CarOf(Player()), nullptr);
    EXPECT_EQ(standin->Occupant(Car(7), 0), nullptr);
    States({{4, In(7, 0)}}, 10);
    ASSERT_EQ(standin->Occupant(Car(7), 0), Ped(1));
  }
}

// Characters made anew while they sit in a car or wait for its seat, and the car streamed out under them: no
// call reaches the car that went, and both walk on, shown and on foot.
TEST_F(SeatChangeRoadTest, ACarStreamedOutUnderCharactersMadeAnewInItLeavesNoFault) {
  ASSERT_NO_FATAL_FAILURE(JoinWithCars({7}, {wire::BuildPlayerJoined(2, "Bob"), wire::BuildPlayerJoined(3, "Carl")}));
  States({{2, In(7, 0)}, {3, In(7, 0)}}, 10);
  server->Send(wire::BuildSetSkin(2, "TOMMY"));
  States({{2, In(7, 0)}, {3, In(7, 0)}}, 20);
  server->Send(wire::BuildVehicleStreamOut(7));
  server->Send(wire::BuildSetSkin(3, "VITPRA"));
  States({{2, In(7, 0)}, {3, In(7, 0)}}, 20);
  server->Send(wire::BuildSetSkin(2, "JOE"));
  States({{2, In(7, 0)}, {3, In(7, 0)}}, 20);
  States({{2, OnFoot(-1478, 302)}, {3, OnFoot(-1482, 302)}}, 20);

  int made = 0;
  for (const standin::Human& human : standin->LiveHumans()) {
    if (!human.name.empty()) continue;
    ++made;
    EXPECT_TRUE(standin->IsActive(human.entity));
    EXPECT_EQ(CarOf(human.entity), nullptr);
  }
  EXPECT_EQ(made, 2);
  EXPECT_EQ(FaultLines(), std::vector<std::string>{});
}

}  // namespace
}  // namespace qor::test
