// Traffic sharing through GameDE on the stand-in game: with the traffic role the client reports the stand-in's
// own traffic near the player and hands cars over as the server says; without it, it sends its own traffic away
// once a second while remote players' characters, synced cars and the car it sits in stay.

#include "client/game/BridgeState.h"
#include "client/game/engine/CarAccess.h"
#include "tests/bridge/StandinFixture.h"

namespace qor::test {
namespace {

constexpr int64_t kMs = 1'000'000;

class TrafficSharingTest : public StandinTest {
 protected:
  void Ready() {
    Start();
    standin->StartNewGame();
    ASSERT_TRUE(TickUntilReady());
  }
  uint8_t* SyncedCar(uint16_t id, float x, float y) {
    VehicleStateData s;
    s.position = {x, y, 2};
    game->SpawnVehicle(id, "smith_v8", s);
    Ticks(3, 50 * kMs);
    return standin->FindCar("qor_vehicle_" + std::to_string(id));
  }
  std::vector<TrafficCarData> Cars() {
    std::vector<TrafficCarData> out;
    game->CollectTrafficCars(out);
    return out;
  }
  std::vector<TrafficPedData> Peds() {
    std::vector<TrafficPedData> out;
    game->CollectTrafficPeds(out);
    return out;
  }
  static const TrafficPedData* PedOf(const std::vector<TrafficPedData>& peds, uint8_t* ped) {
    for (const TrafficPedData& p : peds)
      if (p.id == client::TrafficIdOf(ped)) return &p;
    return nullptr;
  }
};

TEST_F(TrafficSharingTest, WithTheRoleTheTrafficNearThePlayerIsReported) {
  Ready();  // the local player stands at (-1500, 300)
  uint8_t* synced = SyncedCar(7, -1490, 290);
  ASSERT_NE(synced, nullptr);
  uint8_t* near = standin->TrafficCar("Smith_V8", -1490, 310, 2, 3, 7);
  standin->TrafficCar("far_car", -1000, 300, 2);
  *reinterpret_cast<float*>(near + 0x360) = 4;  // driving east

  std::vector<TrafficCarData> cars = Cars();
  ASSERT_EQ(cars.size(), 1u) << "the synced car and the car 500 m away are not traffic to report";
  EXPECT_EQ(cars[0].id, client::TrafficIdOf(near));
  EXPECT_EQ(cars[0].model, "smith_v8");
  EXPECT_EQ(cars[0].colour1, 3);
  EXPECT_EQ(cars[0].colour2, 7);
  EXPECT_FLOAT_EQ(cars[0].state.position.y, 310);
  EXPECT_FLOAT_EQ(cars[0].state.velocity.x, 4);

  uint8_t* walker = standin->TrafficPed("Peds/Civ_01", -1495, 305, 2);
  uint8_t* driver = standin->TrafficPed("peds/civ_02", -1490, 310, 2);
  standin->SeatInCar(driver, near, 1);
  standin->TrafficPed("peds/civ_01", -1500, -200, 2);  // 500 m away
  uint8_t* stranger = standin->NewEntity(14, "not from the traffic");
  *reinterpret_cast<uint32_t*>(stranger + 0x28) |= 1;
  standin->SetEntityPosition(stranger, -1499, 300, 2);
  standin->PlayAnimationOf(walker, "cheer");

  std::vector<TrafficPedData> peds = Peds();
  ASSERT_EQ(peds.size(), 2u);
  const TrafficPedData* w = PedOf(peds, walker);
  ASSERT_NE(w, nullptr);
  EXPECT_EQ(w->model, "peds/civ_01");
  EXPECT_EQ(w->state.moveState, 3) << "seen for the first time";
  EXPECT_EQ(w->car, 0u);
  EXPECT_EQ(w->animation, "cheer");
  EXPECT_EQ(w->animationFlag, 1);
  EXPECT_EQ(w->item1, -1);
  const TrafficPedData* d = PedOf(peds, driver);
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->car, client::TrafficIdOf(near));
  EXPECT_EQ(d->state.seat, 1);
  EXPECT_EQ(d->state.vehicle, 0xFFFF);
  EXPECT_EQ(d->state.moveState, 3);

  // Speeds since the last collection: 1 m/s walks, 6 m/s sprints, 40 ms is too soon to say (and starts the
  // track again), 3.3 m/s runs.
  const struct {
    int64_t after;
    float to;
    uint8_t state;
  } steps[] = {{500, -1494.5f, 0}, {500, -1491.5f, 2}, {40, -1491, 3}, {460, -1489.5f, 1}};
  for (const auto& step : steps) {
    AdvanceTestClock(step.after * kMs);
    standin->SetEntityPosition(walker, step.to, 305, 2);
    peds = Peds();
    ASSERT_NE(PedOf(peds, walker), nullptr);
    EXPECT_EQ(PedOf(peds, walker)->state.moveState, step.state) << step.to;
  }

  // The server makes the car a synced vehicle: it is no longer traffic, and a spawn of the id leaves it.
  game->AdoptTrafficCar(client::TrafficIdOf(near), 12);
  Ticks(1, 50 * kMs);
  EXPECT_TRUE(Logged("[client] our traffic's Smith_V8 is vehicle 12 now"));
  EXPECT_EQ(standin->FindCar("qor_vehicle_12"), near);
  EXPECT_EQ(game->syncedVehicles().IdOf(near), std::optional<uint16_t>(12));
  EXPECT_TRUE(Cars().empty());
  game->SpawnVehicle(12, "smith_v8", VehicleStateData{});
  Ticks(1, 50 * kMs);
  EXPECT_FALSE(Logged("[client] vehicle 12 (smith_v8) loading"));
  EXPECT_EQ(game->syncedVehicles().IdOf(near), std::optional<uint16_t>(12));

  // Adopted for an id that has a car already: that car goes first, as a stream-out takes it.
  uint8_t* another = standin->TrafficCar("smith_v8", -1480, 300, 2);
  game->AdoptTrafficCar(client::TrafficIdOf(another), 7);
  Ticks(1, 50 * kMs);
  EXPECT_TRUE(Logged("[client] vehicle 7 removed"));
  EXPECT_FALSE(standin->IsActive(synced));
  EXPECT_FALSE(game->syncedVehicles().IdOf(synced).has_value());
  EXPECT_EQ(game->syncedVehicles().IdOf(another), std::optional<uint16_t>(7));

  // A car that is gone by the time the server adopts it leaves nothing.
  game->AdoptTrafficCar(0x12345678, 13);
  Ticks(1, 50 * kMs);
  EXPECT_TRUE(Logged("[client] vehicle 13: our traffic's car is gone already"));

  // The adopted car's stream-out deletes it through the entity table; a dropped car goes the same way.
  game->DespawnVehicle(12);
  uint8_t* taken = standin->TrafficCar("smith_v8", -1470, 300, 2);
  game->DropTrafficCar(client::TrafficIdOf(taken));
  Ticks(1, 50 * kMs);
  EXPECT_FALSE(standin->IsActive(near));
  EXPECT_FALSE(standin->IsActive(taken));
  EXPECT_TRUE(Logged("[client] a car of our traffic was taken by another player: ours goes"));
  EXPECT_TRUE(standin->LogHas("DeleteEntity car"));
}

TEST_F(TrafficSharingTest, ATakenCarThatWasAdoptedTakesItsVehicleAlong) {
  Ready();
  uint8_t* car = standin->TrafficCar("smith_v8", -1490, 310, 2);
  game->AdoptTrafficCar(client::TrafficIdOf(car), 12);
  Ticks(1, 50 * kMs);
  ASSERT_EQ(game->syncedVehicles().IdOf(car), std::optional<uint16_t>(12));

  game->DropTrafficCar(client::TrafficIdOf(car));
  game->UpdateVehicle(12, VehicleStateData{});
  Ticks(2, 50 * kMs);
  EXPECT_FALSE(standin->IsActive(car));
  EXPECT_TRUE(Logged("[client] a car of our traffic was taken by another player: ours goes"));
  EXPECT_FALSE(game->syncedVehicles().IdOf(car).has_value()) << "a car that is gone is no vehicle";

  // The stream-out has nothing left to delete, and the id can be spawned anew.
  game->DespawnVehicle(12);
  game->SpawnVehicle(12, "smith_v8", VehicleStateData{});
  Ticks(1, 50 * kMs);
  size_t deletes = 0;
  for (const std::string& line : standin->CallLog()) deletes += line == "DeleteEntity car" ? 1 : 0;
  EXPECT_EQ(deletes, 1u);
  EXPECT_TRUE(Logged("[client] vehicle 12 (smith_v8) loading"));
}

TEST_F(TrafficSharingTest, ACarThatIsAVehicleAlreadyIsNotAdoptedForAnother) {
  Ready();
  uint8_t* made = SyncedCar(7, -1490, 290);
  ASSERT_NE(made, nullptr);
  uint8_t* traffic = standin->TrafficCar("smith_v8", -1490, 310, 2);
  game->AdoptTrafficCar(client::TrafficIdOf(traffic), 12);
  game->AdoptTrafficCar(client::TrafficIdOf(made), 13);
  game->AdoptTrafficCar(client::TrafficIdOf(traffic), 14);
  Ticks(1, 50 * kMs);
  EXPECT_TRUE(Logged("[client] vehicle 13: that car is vehicle 7 already"));
  EXPECT_TRUE(Logged("[client] vehicle 14: that car is vehicle 12 already"));
  EXPECT_EQ(game->syncedVehicles().IdOf(made), std::optional<uint16_t>(7));
  EXPECT_EQ(game->syncedVehicles().IdOf(traffic), std::optional<uint16_t>(12));

  // Each car goes once, with its own vehicle.
  game->DespawnVehicle(7);
  game->DespawnVehicle(12);
  game->DespawnVehicle(13);
  game->DespawnVehicle(14);
  Ticks(1, 50 * kMs);
  EXPECT_FALSE(standin->IsActive(made));
  EXPECT_FALSE(standin->IsActive(traffic));
  EXPECT_FALSE(game->syncedVehicles().IdOf(traffic).has_value());
}

TEST_F(TrafficSharingTest, WithoutTheRoleOurTrafficGoesAwayButNotWhatOthersShowUs) {
  Ready();
  uint8_t* synced = SyncedCar(7, -1490, 290);
  ASSERT_NE(synced, nullptr);
  PlayerStateData bob;
  bob.position = {-1495, 300, 2};
  game->SpawnRemotePlayer(2, "Bob", bob);
  Ticks(3, 50 * kMs);
  uint8_t* bobs = standin->FindNamed("qor_ped_1");
  ASSERT_NE(bobs, nullptr);
  uint8_t* ours = standin->TrafficCar("smith_v8", -1500, 302, 2);
  standin->SeatInCar(static_cast<uint8_t*>(standin->Player()), ours, 0);
  uint8_t* car = standin->TrafficCar("smith_v8", -1480, 310, 2);
  uint8_t* ped = standin->TrafficPed("peds/civ_01", -1495, 305, 2);

  game->SetTrafficRole(false);
  EXPECT_TRUE(Cars().empty());
  EXPECT_TRUE(Peds().empty());
  Ticks(1, 50 * kMs);
  EXPECT_TRUE(Logged("[client] 2 of our own traffic sent away (another player's traffic is shown)"));
  EXPECT_FALSE(standin->IsActive(car));
  EXPECT_FALSE(standin->IsActive(ped));
  EXPECT_TRUE(standin->IsActive(synced));
  EXPECT_TRUE(standin->IsActive(bobs)) << "a remote player's character is no traffic";
  EXPECT_TRUE(standin->IsActive(ours)) << "the car we sit in";

  // Once a second at most.
  uint8_t* later = standin->TrafficCar("smith_v8", -1470, 310, 2);
  Ticks(19, 50 * kMs);
  EXPECT_TRUE(standin->IsActive(later));
  Ticks(1, 50 * kMs);
  EXPECT_FALSE(standin->IsActive(later));
  EXPECT_TRUE(Logged("[client] 1 of our own traffic sent away (another player's traffic is shown)"));
  EXPECT_TRUE(standin->IsActive(bobs));
}

// The game takes nobody out of a car it deletes, nor a character out of its seat: a dropped car leaves its driver
// on foot, a passenger of the car we sit in goes out of his seat, and a car sent away with a driver the game
// keeps switched off (so not sent away with it) leaves him on foot. The fixture counts what the stand-in's update
// finds naming an ended entity.
TEST_F(TrafficSharingTest, WhatOurTrafficLosesLeavesItsSeatsFirst) {
  Ready();
  const auto carOf = [](uint8_t* character) { return standin::At<uint8_t*>(character, 0x80); };
  uint8_t* taken = standin->TrafficCar("smith_v8", -1490, 310, 2);
  uint8_t* driver = standin->TrafficPed("peds/civ_01", -1490, 310, 2);
  standin->SeatInCar(driver, taken, 0);
  game->DropTrafficCar(client::TrafficIdOf(taken));
  Ticks(2, 50 * kMs);
  EXPECT_FALSE(standin->IsEntity(taken));
  ASSERT_TRUE(standin->IsEntity(driver));
  EXPECT_EQ(carOf(driver), nullptr);

  uint8_t* ours = standin->TrafficCar("smith_v8", -1500, 302, 2);
  standin->SeatInCar(static_cast<uint8_t*>(standin->Player()), ours, 0);
  uint8_t* passenger = standin->TrafficPed("peds/civ_02", -1500, 302, 2);
  standin->SeatInCar(passenger, ours, 1);
  uint8_t* parked = standin->TrafficCar("smith_v8", -1480, 310, 2);
  uint8_t* sleeper = standin->TrafficPed("peds/civ_01", -1480, 310, 2);
  standin->SeatInCar(sleeper, parked, 0);
  standin::At<uint32_t>(sleeper, 0x28) &= ~1u;
  game->SetTrafficRole(false);
  Ticks(2, 50 * kMs);
  EXPECT_FALSE(standin->IsEntity(passenger));
  EXPECT_EQ(standin->Occupant(ours, 1), nullptr);
  EXPECT_EQ(standin->Occupant(ours, 0), standin->Player()) << "the car we sit in stays";
  EXPECT_FALSE(standin->IsEntity(parked));
  ASSERT_TRUE(standin->IsEntity(sleeper));
  EXPECT_EQ(carOf(sleeper), nullptr);
}

// A streamed-out player's character stays his record's until its removal job runs: the collector does not
// report it as traffic meanwhile, and a send-away pass in the tick of the removal leaves it to the removal.
TEST_F(TrafficSharingTest, AStreamedOutPlayersCharacterIsLeftToItsRemoval) {
  Ready();
  PlayerStateData near;
  near.position = {-1495, 300, 2};
  game->SpawnRemotePlayer(2, "Bob", near);
  game->SpawnRemotePlayer(3, "Carl", near);
  Ticks(3, 50 * kMs);
  uint8_t* bobs = standin->FindNamed("qor_ped_1");
  uint8_t* carls = standin->FindNamed("qor_ped_2");
  ASSERT_NE(bobs, nullptr);
  ASSERT_NE(carls, nullptr);
  // Bob wears a model the traffic loaded, so the game keeps him with the traffic's characters.
  ASSERT_TRUE(standin->JoinTrafficGroup(bobs, "peds/civ_01"));
  EXPECT_EQ(PedOf(Peds(), bobs), nullptr);
  game->DespawnRemotePlayer(2);
  EXPECT_EQ(PedOf(Peds(), bobs), nullptr) << "still a player's character, not traffic";
  Ticks(1, 50 * kMs);
  EXPECT_FALSE(standin->IsEntity(bobs)) << "the removal destroyed it";

  game->SetTrafficRole(false);
  Ticks(1, 50 * kMs);
  game->DespawnRemotePlayer(3);
  Ticks(1, 1000 * kMs);  // the next pass and the removal in one tick
  EXPECT_FALSE(standin->IsEntity(carls));
  EXPECT_FALSE(standin->LogHas("DeleteEntity character")) << "the entity table did not get it";
  EXPECT_EQ(standin->Faults(), 0);
}

}  // namespace
}  // namespace qor::test
