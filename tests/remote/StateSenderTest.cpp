// The 20 Hz state sender: its pure rules by table, and whole ticks against the test game server over loopback.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <thread>

#include "client/net/NetClient.h"
#include "client/net/StateSenderRules.h"
#include "shared/Log.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/support/NullGame.h"

namespace qor::client {
namespace {

namespace w = qor::test::wire;
using qor::test::ClientMessage;
using qor::test::GameServerPeer;

constexpr int64_t kMs = 1'000'000;

std::string Describe(const std::vector<ScriptValue>& values) {
  std::string text;
  for (const ScriptValue& v : values) {
    if (!text.empty()) text += ",";
    if (v.IsNil()) text += "nil";
    if (v.IsBool()) text += v.AsBool() ? "true" : "false";
    if (v.IsNumber()) text += std::to_string(static_cast<int>(v.AsNumber()));
    if (v.IsString()) text += v.AsString();
  }
  return text;
}

std::vector<std::string> Describe(const std::vector<LocalScriptEvent>& events) {
  std::vector<std::string> out;
  for (const LocalScriptEvent& e : events) out.push_back(e.name + " " + Describe(e.values));
  return out;
}

PlayerStateData State(uint8_t weapon, uint16_t vehicle, uint8_t seat) {
  PlayerStateData s;
  s.weapon = weapon;
  s.vehicle = vehicle;
  s.seat = seat;
  return s;
}

TEST(StateSenderRules, EventsFromTheDifferenceOfStates) {
  const struct {
    PlayerStateData previous, current;
    std::vector<std::string> events;
  } cases[] = {
      {State(0, 0xFFFF, 0), State(0, 0xFFFF, 0), {}},
      {State(0, 0xFFFF, 0), State(5, 0xFFFF, 0), {"weaponChange 5,0"}},
      {State(0, 0xFFFF, 0), State(0, 7, 0), {"enterVehicle 7,0"}},
      {State(0, 7, 1), State(0, 0xFFFF, 0), {"exitVehicle 7,1"}},
      {State(0, 7, 0), State(0, 7, 1), {"exitVehicle 7,0", "enterVehicle 7,1"}},
      {State(2, 7, 0), State(3, 8, 0), {"weaponChange 3,2", "exitVehicle 7,0", "enterVehicle 8,0"}},
      // On foot the seat means nothing; a stray seat change raises nothing.
      {State(0, 0xFFFF, 0), State(0, 0xFFFF, 2), {}},
  };
  for (const auto& c : cases) EXPECT_EQ(Describe(StateChangeEvents(c.previous, c.current)), c.events);

  const std::pair<uint8_t, std::string> kinds[] = {
      {4, "melee"}, {12, "vehicle"}, {21, "fall"}, {0, "other"}, {5, "other"}};
  for (const auto& [kind, name] : kinds) EXPECT_EQ(DamageKindName(kind), name);
}

TEST(StateSenderRules, TrafficBatches) {
  EXPECT_EQ(BatchSizes(170, kMaxTrafficCars, kTrafficCarsPerMessage), std::vector<size_t>(10, 16));
  EXPECT_EQ(BatchSizes(45, kMaxTrafficPeds, kTrafficPedsPerMessage), (std::vector<size_t>{20, 20, 5}));
  EXPECT_EQ(BatchSizes(33, kMaxTrafficCars, kTrafficCarsPerMessage), (std::vector<size_t>{16, 16, 1}));
  EXPECT_TRUE(BatchSizes(0, kMaxTrafficCars, kTrafficCarsPerMessage).empty());
}

TEST(StateSenderRules, TrafficDetailsWaitASecondThenGoOnChangeOnly) {
  TrafficPedData walker;
  walker.id = 1;
  walker.walkStyle = "drunk";
  TrafficPedData quiet;  // nothing to tell: never sent
  quiet.id = 2;
  std::map<uint32_t, TrafficPedCacheEntry> cache;
  std::vector<TrafficPedData> peds{walker, quiet};
  const auto tick = [&](int64_t ms) { return UpdateTrafficPedDetails(cache, peds, ms * kMs); };

  EXPECT_TRUE(tick(0).empty());
  EXPECT_TRUE(tick(200).empty());
  EXPECT_TRUE(tick(1000).empty());  // exactly 1 s is not more than 1 s
  EXPECT_EQ(tick(1200), std::vector<size_t>{0});
  EXPECT_TRUE(tick(1400).empty());  // unchanged
  peds[0].item1 = 3;
  EXPECT_EQ(tick(1600), std::vector<size_t>{0});
  EXPECT_EQ(cache[1].item1, 3);
  EXPECT_EQ(cache[1].firstSeen, 0);
  EXPECT_EQ(cache.size(), 2u);

  // Missing from one tick: first seen again, so another second passes before anything goes out.
  peds = {quiet};
  EXPECT_TRUE(tick(1800).empty());
  EXPECT_EQ(cache.count(1), 0u);
  walker.item1 = 4;
  peds = {walker, quiet};
  EXPECT_TRUE(tick(2000).empty());
  EXPECT_TRUE(tick(3000).empty());
  EXPECT_EQ(tick(3200), std::vector<size_t>{0});
}

// A game whose local player and queued events the test sets.
class SenderGame : public qor::test::NullGame {
 public:
  bool inWorld = true;
  PlayerStateData state;
  std::vector<LocalDamageData> damage;
  std::vector<RemoteHitData> hits;
  std::vector<uint16_t> fights;
  std::vector<ShotData> shots;
  std::vector<MeleeActionData> melee;
  std::vector<uint32_t> enteredCars;
  std::vector<VehicleSeatsData> seats;
  std::optional<std::pair<uint16_t, VehicleStateData>> vehicle;
  std::vector<TrafficCarData> trafficCars;
  std::vector<TrafficPedData> trafficPeds;

  bool IsLocalPlayerInWorld() override { return inWorld; }
  PlayerStateData GetLocalPlayerState() override { return state; }
  std::vector<LocalDamageData> TakeLocalDamage() override { return std::exchange(damage, {}); }
  std::vector<RemoteHitData> TakeRemoteHits() override { return std::exchange(hits, {}); }
  std::vector<uint16_t> TakeFightStarts() override { return std::exchange(fights, {}); }
  std::vector<ShotData> TakeShots() override { return std::exchange(shots, {}); }
  std::vector<MeleeActionData> TakeMeleeActions() override { return std::exchange(melee, {}); }
  std::vector<uint32_t> TakeEnteredTrafficCars() override { return std::exchange(enteredCars, {}); }
  std::vector<VehicleSeatsData> TakeVehicleSeatCounts() override { return std::exchange(seats, {}); }
  bool GetLocalVehicleState(uint16_t& id, VehicleStateData& out) override {
    if (!vehicle) return false;
    id = vehicle->first;
    out = vehicle->second;
    return true;
  }
  void CollectTrafficCars(std::vector<TrafficCarData>& out) override { out = trafficCars; }
  void CollectTrafficPeds(std::vector<TrafficPedData>& out) override { out = trafficPeds; }
};

class EventLog : public ScriptListener {
 public:
  std::vector<std::string> events;
  void OnResourceStart(const std::string&, const std::vector<File>&) override {}
  void OnResourceStop(const std::string&) override {}
  void OnServerEvent(const std::string&, const std::string&, const std::vector<ScriptValue>&) override {}
  void OnStopAll() override {}
  void OnLocalEvent(const std::string& event, const std::vector<ScriptValue>& args) override {
    events.push_back(event + " " + Describe(args));
  }
};

bool LogHas(const std::string& line) {
  const auto lines = GetRecentLogLines(300);
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.size() > 13 && l.substr(13) == line; });
}

// A client joined to the test server, on a clock the test moves.
struct Joined {
  GameServerPeer server;
  SenderGame game;
  EventLog listener;
  int64_t now = 10'000 * kMs;
  NetClient net;

  explicit Joined(std::vector<std::vector<uint8_t>> afterWelcome = {w::BuildResourceCount(0, 0)})
      : net(&game, "me", nullptr, Options(now)) {
    net.SetListener(&listener);
    server.AnswerHelloWithWelcome({});
    server.SetAfterWelcome(std::move(afterWelcome));
  }
  static NetClientOptions Options(int64_t& now) {
    NetClientOptions options;
    options.steadyClock = [&now] { return now; };
    return options;
  }
  // Connects and services (without moving the clock) until joined and the messages after the welcome arrived.
  // The welcome makes the first send due at once, so the first sender tick runs while this settles.
  bool Join() {
    if (!net.Connect("127.0.0.1", server.port())) return false;
    if (!ServiceUntil([&] { return net.state() == ConnectionState::Joined; })) return false;
    // Messages sent right after the welcome arrive in the same or the next service rounds.
    for (int i = 0; i < 20; ++i) {
      net.Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
  }
  bool ServiceUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    while (std::chrono::steady_clock::now() < deadline) {
      net.Service();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return done();
  }
  void Feed(const std::vector<uint8_t>& m) { net.HandlePacket(m.data(), m.size()); }
  // One sender tick: the clock moves on by 50 ms and the client services once.
  void Tick(int64_t step = 50 * kMs) {
    now += step;
    net.Service();
    // What a tick queued goes out with the next frame's service; the test does not wait for one.
    if (net.host() != nullptr) enet_host_flush(net.host());
  }
  // The ids of the client's messages after the hello, once the server has at least that many; ENet keeps the
  // order within a channel only, so a channel can be picked.
  std::vector<uint8_t> Ids(size_t atLeast, int channel = -1) {
    server.WaitUntil([&] { return Messages().size() >= atLeast; }, std::chrono::seconds(2));
    std::vector<uint8_t> ids;
    for (const ClientMessage& m : Messages()) {
      if (channel < 0 || m.channel == channel) ids.push_back(m.id());
    }
    return ids;
  }
  // The server's count once nothing more has arrived for 100 ms: what was in flight has landed.
  size_t SettledCount() {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
    size_t count = Messages().size();
    while (std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      net.Service();
      const size_t arrived = Messages().size();
      if (arrived == count) break;
      count = arrived;
    }
    return count;
  }
  std::vector<ClientMessage> Messages() {
    std::vector<ClientMessage> out;
    for (ClientMessage& m : server.Messages()) {
      if (m.id() != 1) out.push_back(std::move(m));
    }
    return out;
  }
};

size_t Count(const std::vector<uint8_t>& ids, ClientMsg id) {
  return static_cast<size_t>(std::count(ids.begin(), ids.end(), static_cast<uint8_t>(id)));
}

TEST(StateSender, NothingBeforeEveryResourceRunsThenReadyWithTheFirstState) {
  Joined j({w::BuildResourceCount(2, 10)});
  j.game.state.position = {1, 2, 3};
  ASSERT_TRUE(j.Join());
  for (int i = 0; i < 4; ++i) j.Tick();
  EXPECT_TRUE(LogHas("[client] local player is in the world at (1.00, 2.00, 3.00)"));

  // A restart of the same resource during loading counts once.
  j.net.StartResource("a", {});
  j.net.StartResource("a", {});
  EXPECT_EQ(j.net.LoadProgress().resourcesStarted, 1u);
  EXPECT_FALSE(j.net.ResourcesReady());
  j.Tick();
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(j.Ids(0).empty());

  j.net.StartResource("b", {});
  j.Tick();
  j.Tick();
  const std::vector<uint8_t> all = j.Ids(3);
  EXPECT_EQ(all.size(), 3u);
  EXPECT_EQ(j.Ids(3, 0), std::vector<uint8_t>{65});
  EXPECT_EQ(j.Ids(3, 1), (std::vector<uint8_t>{2, 2}));
  EXPECT_TRUE(j.server.ChannelFaults().empty());

  // A new resource count starts the count of names afresh.
  j.Feed(w::BuildResourceCount(1, 0));
  EXPECT_FALSE(j.net.ResourcesReady());
  j.net.StartResource("a", {});
  EXPECT_TRUE(j.net.ResourcesReady());
}

TEST(StateSender, AtMostOneStatePerIntervalWithoutCatchingUp) {
  Joined j;
  ASSERT_TRUE(j.Join());
  j.Tick(0);                                     // the first tick ran while joining
  for (int i = 0; i < 5; ++i) j.Tick(10 * kMs);  // 50 ms in five frames: one more tick at the end
  j.Tick(500 * kMs);                             // a stall: one tick, not ten
  for (int i = 0; i < 3; ++i) j.Tick(0);         // frames at the same moment send nothing more
  const std::vector<uint8_t> ids = j.Ids(4);
  EXPECT_EQ(ids.size(), 4u);
  EXPECT_EQ(Count(ids, ClientMsg::PlayerState), 3u);
  EXPECT_EQ(Count(ids, ClientMsg::Ready), 1u);
  j.Tick(49 * kMs);
  j.Tick(1 * kMs);
  EXPECT_EQ(Count(j.Ids(5), ClientMsg::PlayerState), 4u);
}

TEST(StateSender, AGrowingRoundTripThinsNoState) {
  Joined j;
  ASSERT_TRUE(j.Join());
  j.SettledCount();
  const size_t before = Count(j.Ids(0), ClientMsg::PlayerState);
  // ENet's view when acknowledgements come later and later (long frames, a loaded machine): each one far above
  // the last epoch's round trip, which would take its throttle down to nothing.
  ENetPeer* peer = j.net.peer();
  peer->lastRoundTripTime = 10;
  peer->lastRoundTripTimeVariance = 1;
  for (int i = 0; i < 20; ++i) enet_peer_throttle(peer, 200);
  for (int i = 0; i < 32; ++i) j.Tick();
  j.SettledCount();
  EXPECT_EQ(Count(j.Ids(0), ClientMsg::PlayerState), before + 32);

  // A server may send its own throttle settings, which ENet takes over as they arrive; a growing round trip
  // after them still thins no state.
  peer->packetThrottleInterval = 5000;
  peer->packetThrottleAcceleration = 2;
  peer->packetThrottleDeceleration = 2;
  for (int i = 0; i < 20; ++i) enet_peer_throttle(peer, 200);
  for (int i = 0; i < 32; ++i) j.Tick();
  j.SettledCount();
  EXPECT_EQ(Count(j.Ids(0), ClientMsg::PlayerState), before + 64);
}

TEST(StateSender, EventsFollowTheStateInOrderWithTheirScriptEvents) {
  Joined j;
  j.game.state.vehicle = 7;
  j.game.state.seat = 0;
  ASSERT_TRUE(j.Join());
  j.game.state.seat = 1;
  j.game.state.weapon = 3;
  j.game.damage = {{12.5f, 4, 0xFFFF, false}, {90, 21, 9, true}};
  j.game.hits = {{9, 25, 4}};
  j.game.seats = {{7, 0x104}};
  j.game.shots = {{{1, 2, 3}, {4, 5, 6}}};
  j.game.melee = {{2, 0.5f, 9}};
  j.game.enteredCars = {0xABCDEF01};
  j.game.fights = {9};
  j.game.vehicle = {{7, VehicleStateData{}}};
  j.game.trafficCars.resize(3);
  j.Tick();

  EXPECT_EQ(j.listener.events,
            (std::vector<std::string>{"weaponChange 3,0", "exitVehicle 7,0", "enterVehicle 7,1", "damage 12,melee,nil",
                                      "damage 90,fall,9", "death 9,fall", "hit 9,25", "fightStart 9,true"}));
  EXPECT_EQ(j.Ids(12, 0), (std::vector<uint8_t>{65, 67, 67, 69, 74, 72, 77, 70}));
  EXPECT_EQ(j.Ids(12, 1), (std::vector<uint8_t>{2, 2, 73, 66}));
  EXPECT_TRUE(j.server.ChannelFaults().empty());

  // Field layouts as the server reads them.
  std::vector<ClientMessage> reliable, states;
  for (ClientMessage& m : j.Messages()) (m.channel == 0 ? reliable : states).push_back(m);
  ASSERT_EQ(reliable.size(), 8u);
  ASSERT_EQ(states.size(), 4u);
  w::Reader state(states[1].bytes);
  state.Int(1);
  for (int i = 0; i < 4; ++i) state.F32();
  EXPECT_EQ(state.Int(1), 3u);     // standing
  EXPECT_EQ(state.Int(2), 7u);     // vehicle
  EXPECT_EQ(state.Int(1), 1u);     // seat
  EXPECT_EQ(state.F32(), 100.0f);  // health
  EXPECT_EQ(state.Int(1), 3u);     // weapon
  EXPECT_EQ(state.Int(1), 0u);     // not aiming
  EXPECT_TRUE(state.Done());
  w::Reader damage(reliable[1].bytes);
  damage.Int(1);
  EXPECT_EQ(damage.F32(), 12.5f);
  EXPECT_EQ(damage.Int(1), 4u);
  EXPECT_EQ(damage.Int(2), 0xFFFFu);
  EXPECT_EQ(damage.Int(1), 0u);
  EXPECT_TRUE(damage.Done());
  w::Reader seatCount(reliable[4].bytes);
  seatCount.Int(1);
  EXPECT_EQ(seatCount.Int(2), 7u);
  EXPECT_EQ(seatCount.Int(1), 4u);  // the low byte
  EXPECT_TRUE(seatCount.Done());
  EXPECT_EQ(states[3].bytes.size(), 1u + 2 + 57);

  // Taken lists go once; traffic goes on every fourth sender tick only.
  j.Tick();
  const std::vector<uint8_t> later = j.Ids(14);
  EXPECT_EQ(Count(later, ClientMsg::DamageTaken), 2u);
  EXPECT_EQ(Count(later, ClientMsg::TrafficCars), 0u);
  j.Tick();
  const std::vector<uint8_t> fourth = j.Ids(17);
  EXPECT_EQ(Count(fourth, ClientMsg::TrafficCars), 1u);
  EXPECT_EQ(Count(fourth, ClientMsg::TrafficPeds), 0u);  // none collected
  EXPECT_EQ(Count(fourth, ClientMsg::DamageTaken), 2u);
}

// Events the game queued before a join, in the free ride or during an outage, are no part of the life the server
// knows: they are dropped, while seat counts and whatever comes after the join go out.
TEST(StateSender, EventsQueuedBeforeTheJoinAreDropped) {
  Joined j;
  const auto queueEvents = [&](float damage) {
    j.game.damage = {{damage, 4, 0xFFFF, true}};
    j.game.hits = {{9, 25, 4}};
    j.game.fights = {9};
    j.game.shots = {{{1, 2, 3}, {4, 5, 6}}};
    j.game.melee = {{2, 0.5f, 9}};
    j.game.enteredCars = {0xABCDEF01};
  };
  const auto countOn = [&](int connection, ClientMsg id) {
    size_t n = 0;
    for (const ClientMessage& m : j.Messages()) n += m.connection == connection && m.id() == static_cast<uint8_t>(id);
    return n;
  };
  const std::vector<ClientMsg> events = {ClientMsg::DamageTaken, ClientMsg::Hit,  ClientMsg::FightStart,
                                         ClientMsg::MeleeAction, ClientMsg::Shot, ClientMsg::EnteredTrafficCar};
  queueEvents(100);
  j.game.seats = {{7, 4}};
  ASSERT_TRUE(j.Join());
  for (int i = 0; i < 3; ++i) j.Tick();
  j.SettledCount();
  for (ClientMsg id : events) EXPECT_EQ(countOn(1, id), 0u) << static_cast<int>(id);
  EXPECT_EQ(countOn(1, ClientMsg::VehicleSeats), 1u);
  EXPECT_TRUE(j.listener.events.empty());

  // After the join, the same events go out as usual.
  queueEvents(10);
  j.Tick();
  j.SettledCount();
  for (ClientMsg id : events) EXPECT_EQ(countOn(1, id), 1u) << static_cast<int>(id);
  EXPECT_EQ(j.listener.events,
            (std::vector<std::string>{"damage 10,melee,nil", "death nil,melee", "hit 9,25", "fightStart 9,true"}));

  // What happened while the connection was down does not replay on the next one.
  j.game.inWorld = false;
  j.Tick();
  j.game.inWorld = true;
  queueEvents(50);
  j.listener.events.clear();
  ASSERT_TRUE(j.Join());
  for (int i = 0; i < 3; ++i) j.Tick();
  j.SettledCount();
  for (ClientMsg id : events) EXPECT_EQ(countOn(2, id), 0u) << static_cast<int>(id);
  EXPECT_TRUE(j.listener.events.empty());
}

TEST(StateSender, LeavingTheWorldStopsTheTickAndANewConnectionStartsAfresh) {
  Joined j;
  TrafficPedData ped;
  ped.id = 5;
  ped.walkStyle = "old";
  j.game.trafficPeds = {ped};
  ASSERT_TRUE(j.Join());
  for (int i = 0; i < 30; ++i) j.Tick();
  EXPECT_EQ(Count(j.Ids(40), ClientMsg::TrafficPedDetails), 1u);

  j.game.inWorld = false;
  j.Tick();
  EXPECT_TRUE(LogHas("[client] local player left the world"));
  const size_t before = j.SettledCount();
  j.Tick();
  j.Tick();
  EXPECT_EQ(j.SettledCount(), before);
  j.game.inWorld = true;

  // A new connection: ready again, and the traffic character's details told again.
  ASSERT_TRUE(j.Join());
  for (int i = 0; i < 30; ++i) j.Tick();
  auto secondConnection = [&](ClientMsg id) {
    size_t n = 0;
    for (const ClientMessage& m : j.Messages()) n += m.connection == 2 && m.id() == static_cast<uint8_t>(id);
    return n;
  };
  // The two channels arrive in no fixed order: wait for both messages, then for any late copies.
  j.server.WaitUntil(
      [&] { return secondConnection(ClientMsg::Ready) >= 1 && secondConnection(ClientMsg::TrafficPedDetails) >= 1; });
  EXPECT_GT(j.SettledCount(), before);
  EXPECT_EQ(secondConnection(ClientMsg::Ready), 1u);
  EXPECT_EQ(secondConnection(ClientMsg::TrafficPedDetails), 1u);
}

}  // namespace
}  // namespace qor::client
