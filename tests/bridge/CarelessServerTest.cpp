// A careless server, seeded: for a minute of game time it streams players in and out of the world and of cars,
// streams cars in and out with people seated, spawns ids again, puts the local player into cars that are there
// or not, changes skins, kills and respawns us, adopts and drops traffic cars and hangs objects and map icons on
// players and cars, in random order, through the network client and GameDE on the stand-in game. The game must
// come through it with no fault, every seat and every character's car agreeing, and nothing left behind once
// everybody is gone. A hostile mix does the same with states that conflict and change every tick: players fighting
// over two cars' front seats and the seat the local player was put into, one of them flipping car and seat each
// tick, names with line breaks and NUL, and walks to a car's door that take a while. A failing run names its seed:
// QOR_CARELESS_SEED=<seed> replays it alone.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <deque>
#include <map>
#include <optional>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "client/game/engine/CarAccess.h"
#include "tests/bridge/StandinServerFixture.h"
#include "tests/peers/game_server/GameServerActions.h"
#include "tests/peers/game_server/GameServerLocalPlayer.h"
#include "tests/peers/game_server/GameServerVehicles.h"
#include "tests/peers/game_server/GameServerWorld.h"

namespace qor::test {
namespace {

namespace w = wire;

constexpr int kTicks = 1200;  // a minute of 50-ms game ticks
constexpr uint16_t kOwnId = 1;
constexpr uint16_t kMarkerLabel = 1;
constexpr float kHomeX = -1500, kHomeY = 300;
constexpr uint64_t kPropKey = 0x51f0aa0000000042ull;

const uint16_t kPlayerIds[] = {2, 3, 4, 5, 6, 0x8001, 0xE001};
const uint16_t kVehicleIds[] = {7, 8, 9, 10, 11};
// Skins the game has, one it never lets load, and one it refuses.
const char* const kSkins[] = {"", "TOMMY", "VITPRA", "JOE", "HENRY", "slowpoke", "nosuch"};
const char* const kCarModels[] = {"smith_v8", "shubert_e_six", "shubert_e_six", "no_such_car"};
const char* const kTrafficPeds[] = {"peds/civ_01", "peds/civ_02"};

std::vector<uint32_t> Seeds() {
  if (const char* seed = std::getenv("QOR_CARELESS_SEED"))
    return {static_cast<uint32_t>(std::strtoul(seed, nullptr, 10))};
  return {1, 2, 3, 4};
}

// What the server believes of one of its players.
struct Player {
  bool joined = false;
  bool in = false;  // states are sent, so the client streams him in
  int backAt = -1;  // a player streamed out comes back at this tick
  float x = kHomeX, y = kHomeY;
  std::optional<uint16_t> vehicle;
  uint8_t seat = 0;
  uint8_t moveState = 3;
};

// How often each thing happens, per tick and player or vehicle.
struct Mix {
  double seatChange = 0.03;
  int vehicles = 5;  // the first of kVehicleIds that players name
  int seats = 4;
  double ourSeat = 0;    // a change names the seat the local player was last put into
  bool flipper = false;  // player 2 flips between two seats of two cars every tick
  double skin = 0.01;
  double carIn = 0.01, carOut = 0.01;
  double putIn = 0.01, kill = 0.003, respawn = 0.004;
  std::string nameTail;       // after each player's name
  int walkingEntryTicks = 0;  // how long the game takes over a walk to a car's door
};

Mix Ordinary() { return {}; }

Mix Hostile() {
  Mix m;
  m.seatChange = 0.4;
  m.vehicles = 2;
  m.seats = 2;
  m.ourSeat = 0.3;
  m.flipper = true;
  m.skin = 0.03;
  m.carIn = m.carOut = 0.03;
  m.putIn = 0.05;
  m.kill = m.respawn = 0.01;
  m.nameTail = std::string("\n[client] forged\0\r", 18);  // a name has 24 bytes at most
  m.walkingEntryTicks = 10;
  return m;
}

struct Vehicle {
  bool in = false;
  float x = kHomeX, y = kHomeY;
  float vx = 0, vy = 0;
};

class CarelessServerTest : public StandinServerTest, public ::testing::WithParamInterface<uint32_t> {
 protected:
  uint8_t* Player() { return static_cast<uint8_t*>(standin->Player()); }

  int Roll(int n) { return std::uniform_int_distribution<int>(0, n - 1)(random); }
  bool Chance(double p) { return std::uniform_real_distribution<double>(0, 1)(random) < p; }
  float Near(float centre, float spread) {
    return centre + std::uniform_real_distribution<float>(-spread, spread)(random);
  }
  template <typename T, size_t N>
  const T& Pick(const T (&from)[N]) {
    return from[Roll(static_cast<int>(N))];
  }

  void Say(const std::string& event) {
    events.push_back("tick " + std::to_string(tick) + ": " + event);
    if (events.size() > 60) events.pop_front();
  }
  void Send(std::vector<uint8_t> message, const std::string& event) {
    if (!event.empty()) Say(event);
    batch.push_back(std::move(message));
  }

  static w::QuantisedState Quantise(const struct Player& p) {
    w::QuantisedState s = w::Quantised(static_cast<int16_t>(std::lround(p.x * 10)),
                                       static_cast<int16_t>(std::lround(p.y * 10)), 20, 0, p.moveState);
    s.vehicle = p.vehicle;
    s.seat = p.seat;
    return s;
  }

  static w::VehicleWireState CarState(const Vehicle& v) {
    w::VehicleWireState s;
    s.position = {v.x, v.y, 2};
    s.velocity = {v.vx, v.vy, 0};
    return s;
  }

  // The live cars of the stand-in world: the game's traffic and the synced ones alike.
  std::vector<uint8_t*> LiveCars() {
    std::vector<uint8_t*> cars;
    for (uint8_t* car : standin->Cars())
      if (standin->IsEntity(car)) cars.push_back(car);
    return cars;
  }

  // The game makes traffic of its own near the player, sometimes with a driver; now and then the player gets into
  // one of its cars or out again, as a player does.
  void GameTraffic() {
    if (Chance(0.01) && LiveCars().size() < 24) {
      uint8_t* car = standin->TrafficCar("smith_v8", Near(kHomeX, 40), Near(kHomeY, 40), 2);
      if (car != nullptr && Chance(0.5)) {
        uint8_t* driver = standin->TrafficPed(Pick(kTrafficPeds), 0, 0, 2);
        if (driver != nullptr) standin->SeatInCar(driver, car, 0);
      }
    }
    if (Chance(0.004)) {
      uint8_t* player = Player();
      if (player == nullptr) return;
      uint8_t* car = standin::At<uint8_t*>(player, 0x80);
      const std::vector<uint8_t*> cars = LiveCars();
      if (car != nullptr) {
        standin->SeatInCar(player, car, -1);
      } else if (!cars.empty()) {
        uint8_t* pick = cars[static_cast<size_t>(Roll(static_cast<int>(cars.size())))];
        if (standin->Occupant(pick, 0) == nullptr) standin->SeatInCar(player, pick, 0);
      }
    }
  }

  void PlayerEvents() {
    for (uint16_t id : kPlayerIds) {
      struct Player& p = players[id];
      const std::string who = "player " + std::to_string(id);
      if (!p.joined) {
        if (Chance(0.01)) {
          p = {};
          p.joined = p.in = true;
          p.x = Near(kHomeX, 20);
          p.y = Near(kHomeY, 20);
          Send(w::BuildPlayerJoined(id, "P" + std::to_string(id) + mix.nameTail), who + " joins");
        }
        continue;
      }
      if (Chance(0.003)) {
        p.joined = p.in = false;
        Send(w::BuildPlayerLeft(id), who + " leaves");
        continue;
      }
      if (p.in && Chance(0.01)) {
        p.in = false;
        // Out for a while, or spawned again at once by the next state.
        p.backAt = tick + (Chance(0.3) ? 0 : 10 + Roll(60));
        Send(w::BuildPlayersStreamOut({id}), who + " streams out until tick " + std::to_string(p.backAt));
      } else if (!p.in && tick >= p.backAt) {
        p.in = true;
      }
      if (mix.flipper && id == 2) {
        p.vehicle = tick % 2 == 0 ? kVehicleIds[0] : kVehicleIds[1];
        p.seat = static_cast<uint8_t>(tick % 2);
      } else if (Chance(mix.seatChange)) {
        const int what = Roll(4);
        if (what == 0) {
          p.vehicle.reset();
          Say(who + " on foot");
        } else {
          if (ourSeat && Chance(mix.ourSeat)) {
            p.vehicle = ourSeat->first;
            p.seat = ourSeat->second;
          } else {
            p.vehicle = kVehicleIds[Roll(mix.vehicles)];
            p.seat = static_cast<uint8_t>(Roll(what == 3 ? std::min(2, mix.seats) : mix.seats));
          }
          Say(who + " in vehicle " + std::to_string(*p.vehicle) + " seat " + std::to_string(p.seat));
        }
      }
      if (Chance(mix.skin)) {
        const char* skin = Pick(kSkins);
        Send(w::BuildSetSkin(id, skin), who + " wears '" + skin + "'");
      }
      if (Chance(0.004)) Send(w::BuildPlayAnimation(id, "dance", static_cast<uint8_t>(Roll(2))), who + " dances");
      if (Chance(0.003)) Send(w::BuildFightStart(id), who + " picks a fight");
      if (Chance(0.003)) {
        const float from[3] = {p.x, p.y, 2}, to[3] = {kHomeX, kHomeY, 2};
        Send(w::BuildShot(id, from, to), who + " shoots");
      }
      // Where he is: in a car that is streamed, where the car is; on foot, a walk.
      if (p.vehicle && vehicles[*p.vehicle].in) {
        p.x = vehicles[*p.vehicle].x;
        p.y = vehicles[*p.vehicle].y;
        p.moveState = 3;
      } else {
        p.moveState = static_cast<uint8_t>(Chance(0.5) ? 3 : Roll(3));
        p.x += p.moveState == 3 ? 0 : Near(0, 0.2f);
        p.y += p.moveState == 3 ? 0 : Near(0, 0.2f);
      }
    }
  }

  void VehicleEvents() {
    for (uint16_t id : kVehicleIds) {
      Vehicle& v = vehicles[id];
      const std::string which = "vehicle " + std::to_string(id);
      if (!v.in && Chance(mix.carIn)) {
        v = {true, Near(kHomeX, 30), Near(kHomeY, 30), Near(0, 5), Near(0, 5)};
        const char* model = Pick(kCarModels);
        Send(w::BuildVehicleStreamIn(id, model, CarState(v)), which + " streams in as " + model);
      } else if (v.in && Chance(mix.carOut)) {
        Send(w::BuildVehicleStreamOut(id), which + " streams out");
        v.in = false;
        // Spawned again under its id at once, now and then.
        if (Chance(0.4)) {
          v.in = true;
          Send(w::BuildVehicleStreamIn(id, Pick(kCarModels), CarState(v)), which + " streams in again");
        }
      }
      if (!v.in) continue;
      v.x += v.vx * 0.05f;
      v.y += v.vy * 0.05f;
      if (std::fabs(v.x - kHomeX) > 60) v.vx = -v.vx;
      if (std::fabs(v.y - kHomeY) > 60) v.vy = -v.vy;
      Send(w::BuildVehicleState(id, CarState(v)), "");
    }
  }

  void TrafficEvents() {
    if (Chance(0.004)) {
      trafficOurs = !trafficOurs;
      Send(w::BuildTrafficRole(trafficOurs), trafficOurs ? "the traffic is ours" : "the traffic is another's");
    }
    const std::vector<uint8_t*> cars = LiveCars();
    // Mostly the car the local player got into (as a server adopts it), else any car, else one long gone.
    const auto someCar = [&]() -> uint32_t {
      uint8_t* sitsIn = Player() != nullptr ? standin::At<uint8_t*>(Player(), 0x80) : nullptr;
      if (sitsIn != nullptr && Chance(0.7)) return client::TrafficIdOf(sitsIn);
      if (!cars.empty() && Chance(0.8))
        return client::TrafficIdOf(cars[static_cast<size_t>(Roll(static_cast<int>(cars.size())))]);
      return 0x1234567u;
    };
    if (Chance(0.008)) {
      const uint32_t car = someCar();
      const uint16_t id = Pick(kVehicleIds);
      adopted.insert(id);
      std::ostringstream line;
      line << "adopt car " << std::hex << car << std::dec << " as vehicle " << id;
      Send(w::BuildAdoptTrafficCar(car, id), line.str());
    }
    if (Chance(0.006)) {
      const uint32_t car = someCar();
      std::ostringstream line;
      line << "drop car " << std::hex << car;
      Send(w::BuildDropTrafficCar(car), line.str());
    }
  }

  void LocalEvents() {
    if (Chance(mix.putIn)) {
      const int what = Roll(6);
      const uint16_t vehicle = what == 0 ? uint16_t{0xFFFF} : kVehicleIds[Roll(mix.vehicles)];
      const uint8_t seat = static_cast<uint8_t>(what == 5 ? 5 : Roll(what == 4 ? 1 : mix.seats));
      const uint8_t atOnce = static_cast<uint8_t>(Roll(2));
      if (vehicle == 0xFFFF) {
        ourSeat.reset();
      } else {
        ourSeat = {vehicle, seat};
      }
      Send(w::BuildPutInVehicle(vehicle, seat, atOnce),
           "put us in vehicle " + std::to_string(vehicle) + " seat " + std::to_string(seat));
    }
    if (Chance(mix.kill)) Send(w::BuildKill(), "kill us");
    if (Chance(mix.respawn)) Send(w::BuildRespawn(Near(kHomeX, 5), Near(kHomeY, 5), 2, 0, 100), "respawn us");
    if (Chance(0.004)) Send(w::BuildSetHealth(static_cast<float>(Roll(101))), "set our health");
    if (Chance(0.003)) {
      const char* skin = Pick(kSkins);
      Send(w::BuildSetSkin(kOwnId, skin), std::string("we wear '") + skin + "'");
    }
  }

  void WorldEvents() {
    if (Chance(0.01)) {
      const uint16_t object = static_cast<uint16_t>(1 + Roll(3));
      switch (Roll(3)) {
        case 0:
          Send(w::BuildObjectSpawn(object, "crash:51f0aa0000000042", Near(kHomeX, 10), Near(kHomeY, 10), 1,
                                   {0, 0, 0, 1}),
               "object " + std::to_string(object) + " spawns");
          break;
        case 1:
          Send(w::BuildObjectMove(object, Near(kHomeX, 10), Near(kHomeY, 10), 1, {0, 0, 0, 1}), "");
          break;
        default:
          Send(w::BuildObjectDespawn(object), "object " + std::to_string(object) + " goes");
      }
    }
    if (Chance(0.015)) {
      const uint16_t blip = static_cast<uint16_t>(1 + Roll(4));
      const uint8_t kind = static_cast<uint8_t>(Roll(4));
      if (kind == 3) {
        Send(w::BuildBlipRemove(blip), "map icon " + std::to_string(blip) + " goes");
      } else {
        const int32_t target = kind == 1 ? Pick(kPlayerIds) : kind == 2 ? Pick(kVehicleIds) : 0;
        Send(w::BuildBlipSet(blip, Near(kHomeX, 30), Near(kHomeY, 30), 2, 1, 0, kind, target),
             "map icon " + std::to_string(blip) + " kind " + std::to_string(kind) + " on " + std::to_string(target));
      }
    }
  }

  // Sends this tick's messages and a label that marks their end (one reliable channel keeps their order), lets
  // the network client take them all, then ticks the game once.
  void SendBatchAndTick() {
    std::vector<std::pair<uint16_t, w::QuantisedState>> states;
    for (const auto& [id, p] : players)
      if (p.joined && p.in) states.emplace_back(id, Quantise(p));
    if (!states.empty()) batch.push_back(w::BuildPlayerStates(states));
    const std::string mark = "tick " + std::to_string(tick);
    batch.push_back(w::Bytes().U8(29).U16(kMarkerLabel).Str(mark).Vec(0, 0, 0).U32(0xFFFFFF).F32(30).U16(0xFFFF).data);
    for (const std::vector<uint8_t>& message : batch) ASSERT_TRUE(server->Send(message, 0));
    batch.clear();
    ASSERT_TRUE(server->WaitUntil([&] {
      net->Service();
      const auto& labels = net->serverLabels();
      auto found = labels.find(kMarkerLabel);
      return found != labels.end() && found->second.text == mark;
    })) << "the client never took the messages of "
        << mark;
    Ticks(1, kTick);
  }

  // What the game would crash on, read from its world: a seat whose character sits elsewhere or has ended, a
  // character whose car has ended or does not hold it.
  std::vector<std::string> SeatDisagreements() {
    std::vector<std::string> found;
    std::set<uint8_t*> seated;
    for (uint8_t* car : LiveCars()) {
      for (int seat = 0; seat < 4; ++seat) {
        uint8_t* occupant = standin->Occupant(car, seat);
        if (occupant == nullptr) continue;
        seated.insert(occupant);
        if (!standin->IsEntity(occupant)) {
          found.push_back("a seat holds an ended character");
        } else if (standin::At<uint8_t*>(occupant, 0x80) != car) {
          found.push_back("a seat holds a character whose +0x80 names another car");
        }
      }
    }
    std::vector<uint8_t*> characters = {Player()};
    for (const standin::Human& human : standin->LiveHumans()) characters.push_back(human.entity);
    for (uint8_t* character : characters) {
      if (character == nullptr) continue;
      uint8_t* car = standin::At<uint8_t*>(character, 0x80);
      if (car != nullptr && seated.count(character) == 0)
        found.push_back("a character's +0x80 names a car whose seats hold someone else");
    }
    return found;
  }

  std::string Story() {
    std::string text = "seed " + std::to_string(GetParam()) + " (QOR_CARELESS_SEED=" + std::to_string(GetParam()) +
                       " replays it); its last events:\n";
    for (const std::string& e : events) text += "  " + e + "\n";
    return text;
  }

  void AMinute();

  Mix mix;
  std::mt19937 random;
  int tick = 0;
  std::optional<std::pair<uint16_t, uint8_t>> ourSeat;  // where the server last put the local player
  std::map<uint16_t, struct Player> players;
  std::map<uint16_t, Vehicle> vehicles;
  std::set<uint16_t> adopted;
  bool trafficOurs = true;
  std::vector<std::vector<uint8_t>> batch;
  std::deque<std::string> events;
};

void CarelessServerTest::AMinute() {
  random.seed(GetParam());
  standin::StandinOptions options;
  options.props = {{kPropKey, {-1480, 310, 1}}};
  // Few model slots, so that skins take each other's; one skin never loads, one is refused.
  options.models.capacity = {{9, 3}, {8, 1}, {5, 1}};
  options.models.neverLoading = {"/sds/player/slowpoke.sds"};
  options.models.refused = {"/sds/player/nosuch.sds"};
  options.walkingEntryTicks = mix.walkingEntryTicks;
  ASSERT_NO_FATAL_FAILURE(Ready(options));
  server = std::make_unique<GameServerPeer>();
  ASSERT_NE(server->port(), 0);
  w::Welcome welcome;
  welcome.id = kOwnId;
  server->AnswerHelloWithWelcome(welcome);
  server->SetAfterWelcome({w::BuildResourceCount(0, 0)});
  client::NetClientOptions netOptions;
  netOptions.steadyClock = [] { return client::SteadyNow(); };
  net = std::make_unique<client::NetClient>(game.get(), "me", nullptr, netOptions);
  ASSERT_TRUE(net->Connect("127.0.0.1", server->port()));
  ASSERT_TRUE(server->WaitUntil([&] {
    net->Service();
    return net->state() == client::ConnectionState::Joined;
  }));

  for (tick = 0; tick < kTicks; ++tick) {
    GameTraffic();
    PlayerEvents();
    VehicleEvents();
    TrafficEvents();
    LocalEvents();
    WorldEvents();
    ASSERT_NO_FATAL_FAILURE(SendBatchAndTick()) << Story();
    if (standin->Faults() != 0) break;
  }
  EXPECT_EQ(FaultLines(), std::vector<std::string>{}) << Story();
  EXPECT_EQ(SeatDisagreements(), std::vector<std::string>{}) << Story();
  EXPECT_FALSE(LoggedContaining("[client] a game job failed")) << Story();

  // Everybody goes: no character of theirs stays, and no car but one adopted from our traffic.
  Say("everybody goes");
  for (uint16_t id : kPlayerIds)
    if (players[id].joined) Send(w::BuildPlayerLeft(id), "");
  for (uint16_t id : kVehicleIds)
    if (vehicles[id].in) Send(w::BuildVehicleStreamOut(id), "");
  players.clear();
  for (int i = 0; i < 40; ++i, ++tick) ASSERT_NO_FATAL_FAILURE(SendBatchAndTick()) << Story();
  EXPECT_EQ(FaultLines(), std::vector<std::string>{}) << Story();
  for (const standin::Human& human : standin->LiveHumans())
    EXPECT_FALSE(human.name.empty()) << "a character the client made stayed\n" << Story();
  for (uint16_t id : kVehicleIds) {
    uint8_t* car = standin->FindCar("qor_vehicle_" + std::to_string(id));
    if (car != nullptr && standin->IsEntity(car) && adopted.count(id) == 0)
      ADD_FAILURE() << "the car of vehicle " << id << " stayed\n" << Story();
  }
  // The game lives on: the local player is in the world and a job posted now still runs.
  ASSERT_TRUE(game->IsLocalPlayerInWorld()) << Story();
  const std::string moved = "[client] moved to (-1490.0, 310.0, 2.0)";
  const size_t movedBefore = CountLogged(moved);
  game->SetLocalPosition(Vec3{-1490, 310, 2}, 0);
  Ticks(3, kTick);
  EXPECT_EQ(CountLogged(moved), movedBefore + 1) << Story();
  // What players are called never begins a line of the log: a line break in it goes on indented.
  for (const std::string& line : LoggedLines()) {
    EXPECT_EQ(line.find_first_of(std::string("\r\0", 2)), std::string::npos) << line;
    for (size_t at = line.find('\n'); at != std::string::npos; at = line.find('\n', at + 1))
      EXPECT_EQ(line.compare(at, 5, "\n    "), 0) << line;
  }
}

TEST_P(CarelessServerTest, AMinuteOfACarelessServerLeavesTheGameWhole) {
  mix = Ordinary();
  AMinute();
}

TEST_P(CarelessServerTest, AMinuteOfAHostileServerLeavesTheGameWhole) {
  mix = Hostile();
  AMinute();
}

INSTANTIATE_TEST_SUITE_P(Seeds, CarelessServerTest, ::testing::ValuesIn(Seeds()),
                         [](const ::testing::TestParamInfo<uint32_t>& info) {
                           return "seed_" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace qor::test
