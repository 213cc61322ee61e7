// Synced vehicles through GameDE on the stand-in game: a streamed vehicle becomes the car "qor_vehicle_{id}"
// that follows the server's states, carries remote players in its seats, reports the local player's seat and
// state, and goes again; a vehicle whose model is missing or refused says so once.

#include <cmath>
#include <limits>

#include "client/game/BridgeState.h"
#include "client/game/engine/CarAccess.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/GameOffsets.h"
#include "tests/bridge/StandinServerFixture.h"

namespace qor::test {
namespace {

constexpr int64_t kMs = 1'000'000;

VehicleStateData CarState(float x, float y, float heading = 0) {
  VehicleStateData s;
  s.position = {x, y, 2};
  s.rotation = {0, 0, std::sin(heading / 2), std::cos(heading / 2)};
  return s;
}

class SyncedVehiclesTest : public StandinServerTest {
 protected:
  // Spawns the vehicle and ticks until its car is in the world.
  uint8_t* SpawnCar(uint16_t id, const VehicleStateData& state, const std::string& model = "Shubert_E_Six") {
    game->SpawnVehicle(id, model, state);
    for (int i = 0; i < 5; ++i) {
      Ticks(1, 50 * kMs);
      if (uint8_t* car = standin->FindCar("qor_vehicle_" + std::to_string(id))) return car;
    }
    return nullptr;
  }
  // A player at (x, 300) who sits in the vehicle's seat.
  static PlayerStateData Seated(float x, uint16_t vehicle, uint8_t seat) {
    PlayerStateData s;
    s.position = {x, 300, 2};
    s.vehicle = vehicle;
    s.seat = seat;
    return s;
  }
  // Spawns Bob as player 2 and ticks until his character has had time to be made: the first one, "qor_ped_1".
  uint8_t* SpawnBob(const PlayerStateData& bob) {
    game->SpawnRemotePlayer(2, "Bob", bob);
    Ticks(3, 50 * kMs);
    return standin->FindNamed("qor_ped_1");
  }
};

TEST_F(SyncedVehiclesTest, AStreamedVehicleIsACarThatFollowsTheServersStates) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  uint8_t* car = SpawnCar(7, CarState(-1490, 300, 1.0f));
  ASSERT_NE(car, nullptr);
  EXPECT_TRUE(standin->LogHas("RequestModelByPath /sds/Cars/shubert_e_six.sds"));
  EXPECT_TRUE(Logged("[client] vehicle 7 (Shubert_E_Six) loading"));
  EXPECT_TRUE(Logged("[client] vehicle 7 (Shubert_E_Six) is in the world"));
  standin::StandinCarView view = standin->ViewCar(car);
  EXPECT_TRUE(view.active);
  EXPECT_FLOAT_EQ(view.position[0], -1490);
  EXPECT_NEAR(view.heading, 1.0f, 1e-4);
  EXPECT_EQ(game->syncedVehicles().IdOf(car), std::optional<uint16_t>(7));
  const std::vector<VehicleSeatsData> seats = game->TakeVehicleSeatCounts();
  ASSERT_EQ(seats.size(), 1u);
  EXPECT_EQ(seats[0].vehicle, 7);
  EXPECT_EQ(seats[0].seats, 4);

  // 5 m behind a state that drives east at 10 m/s: steered by velocity, with a 50 ms correction of a quarter of
  // the error; the engine values and switches arrive, the first engine value smoothly.
  VehicleStateData s = CarState(view.position[0] + 5, view.position[1], 1.0f);
  s.velocity = {10, 0, 0};
  s.engine[0] = 1.0f;
  s.engine[1] = 0.5f;
  s.engine[2] = 0.25f;
  s.engine[3] = 0.75f;
  s.flags = 5;
  game->UpdateVehicle(7, s);
  Ticks(1, 20 * kMs);
  view = standin->ViewCar(car);
  EXPECT_FLOAT_EQ(view.velocity[0], 10 + 1.5f * 5);
  EXPECT_FLOAT_EQ(view.engine[1], 0.5f);
  EXPECT_FLOAT_EQ(view.engine[2], 0.25f);
  EXPECT_FLOAT_EQ(view.engine[3], 0.75f);
  EXPECT_FLOAT_EQ(view.engine[0], 0.2f);
  EXPECT_EQ(view.flags, 5);
  // The correction of a quarter of the 5 m starts now and is spread over the next 50 ms of ticks while the car
  // drives on (the stand-in moves it by its velocity for 50 ms a tick); the state is not applied again.
  const float afterFirst = view.position[0];
  EXPECT_FLOAT_EQ(afterFirst, s.position.x - 5);
  Ticks(3, 20 * kMs);
  view = standin->ViewCar(car);
  EXPECT_NEAR(view.engine[0], 1.0f - std::pow(0.8f, 4.0f), 1e-4);
  EXPECT_NEAR(view.position[0], afterFirst + 3 * 17.5f * 0.05f + 1.25f, 1e-3);
  EXPECT_FLOAT_EQ(view.velocity[0], 10 + 1.5f * 5) << "a consumed state is not applied again";

  // Far off (more than 15 m): put on the state, turned as it says.
  game->UpdateVehicle(7, CarState(-1400, 320, -2.0f));
  Ticks(1, 50 * kMs);
  view = standin->ViewCar(car);
  EXPECT_NEAR(view.position[0], -1400, 0.01);
  EXPECT_NEAR(view.position[1], 320, 0.01);
  EXPECT_NEAR(view.heading, -2.0f, 1e-3);

  // Stream-out: the car goes, and nothing knows it as vehicle 7 any more.
  game->DespawnVehicle(7);
  Ticks(1, 50 * kMs);
  EXPECT_FALSE(standin->IsActive(car));
  EXPECT_FALSE(game->syncedVehicles().IdOf(car).has_value());
  EXPECT_TRUE(Logged("[client] vehicle 7 removed"));
}

TEST_F(SyncedVehiclesTest, ASecondSpawnOfTheIdReplacesTheCar) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  uint8_t* first = SpawnCar(3, CarState(-1490, 300));
  ASSERT_NE(first, nullptr);
  const uint32_t firstGameId = standin::At<uint32_t>(first, 0x24);
  game->SpawnVehicle(3, "smith_v8", CarState(-1480, 300));
  Ticks(1, 50 * kMs);
  EXPECT_FALSE(standin->IsActive(first)) << "the old car goes before the new one is asked for";
  EXPECT_FALSE(game->syncedVehicles().IdOf(first).has_value());
  Ticks(2, 50 * kMs);
  uint8_t* second = standin->FindCar("qor_vehicle_3");
  ASSERT_NE(second, nullptr);
  EXPECT_NE(standin::At<uint32_t>(second, 0x24), firstGameId) << "a new car, wherever the game puts it";
  EXPECT_TRUE(standin->IsActive(second));
  EXPECT_EQ(game->syncedVehicles().IdOf(second), std::optional<uint16_t>(3));
}

TEST_F(SyncedVehiclesTest, MissingModelsBadNamesAndRefusedCarsAreSaidOnce) {
  standin::StandinOptions options;
  ASSERT_NO_FATAL_FAILURE(Ready(options));
  game->SpawnVehicle(8, "no_such_car", CarState(-1490, 300));
  game->SpawnVehicle(9, "../../../Windows/win", CarState(-1490, 300));
  Ticks(20, 50 * kMs);
  EXPECT_EQ(CountLogged("[client] vehicle 8: model no_such_car doesn't exist"), 1u);
  EXPECT_TRUE(Logged("[client] vehicle 9: '../../../Windows/win' is not a model name"));
  EXPECT_FALSE(LoggedContaining("vehicle 9 ("));
  for (const std::string& line : standin->CallLog()) EXPECT_EQ(line.find("Windows"), std::string::npos) << line;
  // A device name as a folder or a file of the car's path.
  for (const char* device : {"con", "aux/smith_v8"}) {
    game->SpawnVehicle(11, device, CarState(-1490, 300));
    EXPECT_TRUE(Logged("[client] vehicle 11: '" + std::string(device) + "' is not a model name"));
  }
  Ticks(1, 50 * kMs);
  EXPECT_FALSE(LoggedContaining("vehicle 11 (")) << "nothing was posted";

  // The registry refuses the car: the half-made car goes, once.
  standin->options.refuseCarSetup = true;
  game->SpawnVehicle(10, "smith_v8", CarState(-1490, 300));
  Ticks(20, 50 * kMs);
  EXPECT_EQ(CountLogged("[client] vehicle 10: creating it failed (step 3)"), 1u);
  EXPECT_EQ(standin->FindCar("qor_vehicle_10"), nullptr);

  // A new spawn tries again.
  standin->options.refuseCarSetup = false;
  EXPECT_NE(SpawnCar(10, CarState(-1490, 300), "smith_v8"), nullptr);
}

TEST_F(SyncedVehiclesTest, StatesThatAreNoNumberNeverReachTheCar) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  uint8_t* car = SpawnCar(7, CarState(-1490, 300));
  ASSERT_NE(car, nullptr);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  VehicleStateData bad[4] = {CarState(nan, 300), CarState(-1470, 300), CarState(-1400, 300), CarState(-1489, 300)};
  bad[1].rotation.z = nan;
  bad[2].velocity.x = inf;
  bad[3].engine[0] = nan;
  for (const VehicleStateData& s : bad) {
    game->UpdateVehicle(7, s);
    Ticks(1, 50 * kMs);
  }
  const standin::StandinCarView view = standin->ViewCar(car);
  EXPECT_FLOAT_EQ(view.position[0], -1490);
  EXPECT_TRUE(std::isfinite(view.engine[0]));

  // A good state after them is followed.
  game->UpdateVehicle(7, CarState(-1400, 320));
  Ticks(1, 50 * kMs);
  EXPECT_NEAR(standin->ViewCar(car).position[0], -1400, 0.01);

  game->SpawnVehicle(8, "smith_v8", CarState(inf, 300));
  Ticks(5, 50 * kMs);
  EXPECT_TRUE(Logged("[client] vehicle 8: not spawned, its state is not a number"));
  EXPECT_FALSE(standin->LogHas("RequestModelByPath /sds/Cars/smith_v8.sds"));
}

TEST_F(SyncedVehiclesTest, RemotePlayersGetInAndOutOfSyncedCars) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  uint8_t* car = SpawnCar(7, CarState(-1480, 300));
  ASSERT_NE(car, nullptr);
  PlayerStateData bob = Seated(-1490, 7, 1);
  uint8_t* ped = SpawnBob(bob);
  ASSERT_NE(ped, nullptr);
  EXPECT_EQ(standin->Occupant(car, 1), ped);
  EXPECT_TRUE(Logged("[client] Bob gets into vehicle 7 (seat 1) at once")) << "10 m from the car";
  EXPECT_TRUE(standin->IsActive(ped));

  // He rides along.
  VehicleStateData s = CarState(-1470, 300);
  s.velocity = {10, 0, 0};
  game->UpdateVehicle(7, s);
  Ticks(3, 50 * kMs);
  float p[3];
  standin::StandinGame::Position(ped, p);
  EXPECT_GT(p[0], -1476) << "moved on from -1480 with the car";

  // On foot again: he gets out.
  bob.vehicle = 0xFFFF;
  for (int i = 0; i < 6; ++i) {
    game->UpdateRemotePlayer(2, bob);
    Ticks(1, 50 * kMs);
  }
  EXPECT_EQ(standin->Occupant(car, 1), nullptr);
  EXPECT_TRUE(Logged("[client] Bob gets out of vehicle 7 (seat 1)"));
}

TEST_F(SyncedVehiclesTest, ASeatTheCarDoesNotHaveOrAVehicleWeDoNotHaveSeatsNobody) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  uint8_t* car = SpawnCar(7, CarState(-1498, 300));
  ASSERT_NE(car, nullptr);
  const PlayerStateData bob = Seated(-1500, 7, 9);  // the car has 4
  game->SpawnRemotePlayer(2, "Bob", bob);
  game->SpawnRemotePlayer(3, "Eve", Seated(-1500, 99, 0));
  Ticks(3, 50 * kMs);
  // Made where his state puts him, in the car, he is told in at once.
  EXPECT_TRUE(Logged("[client] Bob gets into vehicle 7 (seat 9) at once: failed"));
  for (int seat = 0; seat < 4; ++seat) EXPECT_EQ(standin->Occupant(car, seat), nullptr) << seat;
  uint8_t* evesPed = standin->FindNamed("qor_ped_2");
  ASSERT_NE(evesPed, nullptr);
  EXPECT_FALSE(standin->IsActive(evesPed)) << "hidden until she is on foot again";
}

// More than 3 s after getting in or out, a character that sits elsewhere than its player is moved at once, and
// the line says whether the game took the command.
TEST_F(SyncedVehiclesTest, TheSeatCheckSaysWhetherItsCarCommandWorked) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  uint8_t* car = SpawnCar(7, CarState(-1480, 300));
  uint8_t* other = SpawnCar(8, CarState(-1470, 300));
  ASSERT_NE(car, nullptr);
  ASSERT_NE(other, nullptr);
  PlayerStateData bob = Seated(-1490, 7, 1);
  uint8_t* ped = SpawnBob(bob);
  ASSERT_NE(ped, nullptr);
  ASSERT_EQ(standin->Occupant(car, 1), ped);
  const auto keepUp = [&](int ticks) {
    for (int i = 0; i < ticks; ++i) {
      game->UpdateRemotePlayer(2, bob);
      Ticks(1, 250 * kMs);
    }
  };

  // The game moved him to another car: back into his own.
  standin->SeatInCar(ped, other, 0);
  keepUp(14);
  EXPECT_EQ(standin->Occupant(car, 1), ped);
  EXPECT_EQ(CountLogged("[client] Bob put into vehicle 7 at once"), 1u);

  // Out, and the game seats him again: out at once.
  bob.vehicle = 0xFFFF;
  keepUp(2);
  ASSERT_EQ(standin->Occupant(car, 1), nullptr);
  standin->SeatInCar(ped, car, 1);
  keepUp(14);
  EXPECT_EQ(standin->Occupant(car, 1), nullptr);
  EXPECT_EQ(CountLogged("[client] Bob taken out of the vehicle at once"), 1u);

  // A seat the car does not have: refused when he gets in and again at the check.
  bob.vehicle = 8;
  bob.seat = 9;
  keepUp(14);
  EXPECT_TRUE(Logged("[client] Bob gets into vehicle 8 (seat 9) at once: failed")) << "taken out beside car 7";
  EXPECT_TRUE(Logged("[client] Bob put into vehicle 8 at once: failed"));
  EXPECT_FALSE(Logged("[client] Bob put into vehicle 8 at once"));

  // The game's car command crashes: getting out fails, and so does the check's taking out.
  bob.vehicle = 0xFFFF;
  keepUp(2);
  bob.vehicle = 7;
  bob.seat = 1;
  keepUp(14);
  ASSERT_EQ(standin->Occupant(car, 1), ped);
  standin->PutFaultAt(client::offsets::kCarCommand);
  bob.vehicle = 0xFFFF;
  keepUp(14);
  EXPECT_EQ(standin->Occupant(car, 1), ped);
  EXPECT_TRUE(Logged("[client] Bob taken out of the vehicle at once: failed"));
  EXPECT_EQ(CountLogged("[client] Bob taken out of the vehicle at once"), 1u) << "only the first one worked";
}

TEST_F(SyncedVehiclesTest, TheLocalPlayersSyncedCarGoesOutAndIsNotDrivenFromStates) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  uint8_t* car = SpawnCar(4, CarState(-1495, 300));
  uint8_t* other = SpawnCar(5, CarState(-1460, 300));
  ASSERT_NE(car, nullptr);
  ASSERT_NE(other, nullptr);
  auto* player = static_cast<uint8_t*>(standin->Player());
  uint16_t vehicle = 0;
  VehicleStateData state;
  EXPECT_FALSE(game->GetLocalVehicleState(vehicle, state)) << "on foot";
  EXPECT_TRUE(standin->LogHas("lua qor_vehicle_4:SetDespawnImmunity(true)")) << "owned once in the world";

  standin->SeatInCar(player, car, 2);
  Ticks(1, 50 * kMs);
  EXPECT_TRUE(Logged("[client] seat 2 in vehicle 4 (game says 3)"));
  const PlayerStateData local = game->GetLocalPlayerState();
  EXPECT_EQ(local.vehicle, 4);
  EXPECT_EQ(local.seat, 2);
  // A passenger's copy of the car trails its driver's: only the driver sends its state.
  EXPECT_FALSE(game->GetLocalVehicleState(vehicle, state)) << "a passenger";

  // The game is asked for the seat once a second.
  standin->SeatInCar(player, car, 0);
  ASSERT_TRUE(game->GetLocalVehicleState(vehicle, state));
  EXPECT_EQ(vehicle, 4);
  EXPECT_FLOAT_EQ(state.position.x, -1495);
  EXPECT_EQ(state.rotation.w, 1);
  Ticks(10, 50 * kMs);
  EXPECT_EQ(game->GetLocalPlayerState().seat, 2);
  Ticks(10, 50 * kMs);
  EXPECT_EQ(game->GetLocalPlayerState().seat, 0);
  EXPECT_TRUE(Logged("[client] seat 0 in vehicle 4 (game says 1)"));

  // Another client's view of our car changes nothing here.
  game->UpdateVehicle(4, CarState(-1000, 0));
  Ticks(2, 50 * kMs);
  EXPECT_FLOAT_EQ(standin->ViewCar(car).position[0], -1495);

  // A traffic car of our own is reported once per getting in, and never a synced one.
  EXPECT_TRUE(game->TakeEnteredTrafficCars().empty());
  uint8_t* traffic = standin->TrafficCar("smith_v8", -1490, 310, 2);
  standin->SeatInCar(player, traffic, 0);
  Ticks(3, 50 * kMs);
  standin->SeatInCar(player, traffic, -1);
  Ticks(1, 50 * kMs);
  standin->SeatInCar(player, traffic, 0);
  Ticks(1, 50 * kMs);
  EXPECT_EQ(game->TakeEnteredTrafficCars(),
            (std::vector<uint32_t>{client::TrafficIdOf(traffic), client::TrafficIdOf(traffic)}));
}

// While the local player drives a synced car its received states wait, and what others reported meanwhile is
// older than where he leaves it: the car stays as he left it until a state comes after he got out.
TEST_F(SyncedVehiclesTest, ACarTheLocalPlayerLeftStaysWhereAndAsHeLeftIt) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  uint8_t* car = SpawnCar(4, CarState(-1495, 300));
  ASSERT_NE(car, nullptr);
  game->UpdateVehicle(4, CarState(-1495, 300));
  Ticks(1, 50 * kMs);
  auto* player = static_cast<uint8_t*>(standin->Player());
  standin->SeatInCar(player, car, 0);
  Ticks(1, 50 * kMs);
  game->UpdateVehicle(4, CarState(-1400, 300));  // another client's view, while he drives
  // He drives it 40 m north and turns it round.
  standin->SetEntityPosition(car, -1495, 340, 2);
  ASSERT_TRUE(client::SetRotation(car, Quat{0, 0, std::sin(1.25f), std::cos(1.25f)}));
  Ticks(2, 50 * kMs);
  standin->SeatInCar(player, car, -1);
  Ticks(20, 50 * kMs);
  standin::StandinCarView view = standin->ViewCar(car);
  EXPECT_NEAR(view.position[0], -1495, 0.01);
  EXPECT_NEAR(view.position[1], 340, 0.01);
  EXPECT_NEAR(view.heading, 2.5f, 1e-3);

  game->UpdateVehicle(4, CarState(-1495, 400, 1.0f));
  Ticks(1, 50 * kMs);
  view = standin->ViewCar(car);
  EXPECT_NEAR(view.position[1], 400, 0.01) << "a state sent after he left steers it";
  EXPECT_NEAR(view.heading, 1.0f, 1e-3);
}

}  // namespace
}  // namespace qor::test
