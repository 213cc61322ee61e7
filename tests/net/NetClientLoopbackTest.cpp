// The client against the test game server over loopback ENet. ENet's own clock is real, so these stay short.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "client/net/NetClient.h"
#include "client/runtime/ConnectPacer.h"
#include "shared/Log.h"
#include "tests/net/fakes/RecordingGame.h"
#include "tests/peers/game_server/GameServerPeer.h"

namespace qor::client {
namespace {

namespace w = qor::test::wire;
using qor::test::GameServerPeer;

bool LogHas(const std::string& line) {
  // Each line starts with its time of day, "HH:MM:SS.mmm ".
  const auto lines = GetRecentLogLines(200);
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.size() > 13 && l.substr(13) == line; });
}

bool HasCallStartingWith(const std::vector<std::string>& calls, const std::string& prefix) {
  return std::any_of(calls.begin(), calls.end(), [&](const std::string& c) { return c.rfind(prefix, 0) == 0; });
}

// Services the client until the predicate holds, advancing the fake clock by `step` per round.
bool ServiceUntil(NetClient& net, int64_t& now, int64_t step, const std::function<bool()>& done,
                  std::chrono::milliseconds timeout = std::chrono::seconds(3)) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (std::chrono::steady_clock::now() < deadline) {
    net.Service();
    if (done()) return true;
    now += step;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return done();
}

TEST(NetClientLoopback, JoinsAndReceivesTheWorld) {
  GameServerPeer server;
  ASSERT_NE(server.port(), 0);
  w::Welcome welcome;
  welcome.id = 4;
  welcome.weather = "rain";
  server.AnswerHelloWithWelcome(welcome);
  server.SetAfterWelcome({w::BuildPlayerJoined(5, "Bob"), w::BuildPlayerStates({{5, w::Quantised(10, 20, 30)}}),
                          w::Bytes().U8(14).U16(3).Str("car").Raw(std::string(57, '\0')).data,
                          w::Bytes().U8(87).U16(9).Str("box").Raw(std::string(28, '\0')).data});
  qor::test::RecordingGame game;
  int64_t now = 1'000'000'000;
  NetClient net(&game, "Tomás", nullptr, qor::test::ClockOptions([&] { return now; }));
  ASSERT_TRUE(net.Connect("127.0.0.1", server.port()));
  EXPECT_EQ(net.state(), ConnectionState::Connecting);
  EXPECT_TRUE(LogHas("[client] connecting to 127.0.0.1:" + std::to_string(server.port()) + " as 'Tomás'"));

  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] { return HasCallStartingWith(game.calls, "SpawnObject 9"); }));
  EXPECT_EQ(net.state(), ConnectionState::Joined);
  EXPECT_EQ(net.ownId(), 4);
  EXPECT_TRUE(LogHas("[client] connected, sending hello"));
  EXPECT_TRUE(LogHas("[client] joined the server, my id is 4"));
  EXPECT_TRUE(HasCallStartingWith(game.calls, "ApplyWorldSettings season1 traffictrue policefalse 'rain'"));
  EXPECT_TRUE(HasCallStartingWith(game.calls, "SpawnRemotePlayer 5 Bob (1,2,3)"));
  EXPECT_TRUE(HasCallStartingWith(game.calls, "SpawnVehicle 3 car"));

  const std::vector<qor::test::ClientMessage> first = server.Messages();
  ASSERT_FALSE(first.empty());
  const auto hello = w::ParseHello(first[0].bytes);
  ASSERT_TRUE(hello);
  EXPECT_EQ(hello->version, 35u);
  EXPECT_EQ(hello->edition, 2);
  EXPECT_EQ(hello->name, "Tomás");

  // 254 ASCII bytes and a two-byte character: the cut keeps the whole characters only.
  net.SendChat(std::string(254, 'a') + "é" + "tail");
  net.SendChat("");
  net.SendScriptEvent("res", "ping", {ScriptValue(7.0), ScriptValue("x")});
  // Found by id: the state sender may add its own messages in between.
  auto find = [&](uint8_t id) -> std::optional<std::vector<uint8_t>> {
    for (const auto& m : server.Messages()) {
      if (m.id() == id) return m.bytes;
    }
    return std::nullopt;
  };
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] { return find(68) && find(64); }));
  const auto chat = w::ParseChat(*find(68));
  ASSERT_TRUE(chat);
  EXPECT_EQ(*chat, std::string(254, 'a'));
  const std::vector<uint8_t> event = *find(64);
  w::Bytes want;
  want.U8(64).Str("res").Str("ping");
  w::PutValues(want, {w::Num(7), w::Text("x")});
  EXPECT_EQ(event, want.data);

  // Lengths that do not fit their fields are refused whole, with a log line; later events still go.
  net.SendScriptEvent("res", "many", std::vector<ScriptValue>(256));
  net.SendScriptEvent(std::string(65536, 'r'), "long", {});
  EXPECT_TRUE(LogHas("[client] script event many of res is too large to send"));
  net.SendScriptEvent("res", "pong", {});
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] {
    const auto all = server.Messages();
    return std::count_if(all.begin(), all.end(), [](const auto& m) { return m.id() == 64; }) >= 2;
  }));
  std::vector<std::vector<uint8_t>> events;
  for (const auto& m : server.Messages()) {
    if (m.id() == 64) events.push_back(m.bytes);
  }
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[1], w::Bytes().U8(64).Str("res").Str("pong").U8(0).data);
  EXPECT_TRUE(server.ChannelFaults().empty()) << server.ChannelFaults().front();

  server.Disconnect();
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] { return net.state() == ConnectionState::Idle; }));
  EXPECT_TRUE(LogHas("[client] disconnected by server"));
  EXPECT_TRUE(HasCallStartingWith(game.calls, "DespawnRemotePlayer 5"));
  EXPECT_TRUE(HasCallStartingWith(game.calls, "DespawnVehicle 3"));
  EXPECT_TRUE(HasCallStartingWith(game.calls, "DespawnObject 9"));
}

// Connected but not yet welcomed: chat and script events are dropped, not queued for later.
TEST(NetClientLoopback, SendsNothingBeforeTheWelcome) {
  GameServerPeer server;
  server.AnswerHelloWithNothing();
  qor::test::RecordingGame game;
  int64_t now = 1'000'000'000;
  NetClient net(&game, "me", nullptr, qor::test::ClockOptions([&] { return now; }));
  ASSERT_TRUE(net.Connect("127.0.0.1", server.port()));
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] { return server.Messages().size() == 1; }));
  ASSERT_EQ(net.state(), ConnectionState::Connected);
  net.SendChat("too early");
  net.SendScriptEvent("res", "early", {});
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
  ServiceUntil(net, now, 10'000'000, [&] { return std::chrono::steady_clock::now() >= until; });

  ASSERT_TRUE(server.Send(w::BuildWelcome({})));
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] { return net.state() == ConnectionState::Joined; }));
  net.SendChat("joined");
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] {
    const auto all = server.Messages();
    return std::any_of(all.begin(), all.end(), [](const auto& m) { return m.id() == 68; });
  }));
  std::vector<std::string> chat;
  for (const auto& m : server.Messages()) {
    EXPECT_NE(m.id(), 64) << "a script event went out before the welcome";
    if (const auto text = w::ParseChat(m.bytes)) chat.push_back(*text);
  }
  EXPECT_EQ(chat, std::vector<std::string>{"joined"});
}

// A name that does not fit the hello's string ends the attempt; the server hears the client leave.
TEST(NetClientLoopback, NameTooLongForTheHelloEndsTheAttempt) {
  GameServerPeer server;
  qor::test::RecordingGame game;
  int64_t now = 1'000'000'000;
  NetClient net(&game, std::string(65536, 'n'), nullptr, qor::test::ClockOptions([&] { return now; }));
  ASSERT_TRUE(net.Connect("127.0.0.1", server.port()));
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] { return net.state() == ConnectionState::Idle; }));
  EXPECT_TRUE(LogHas("[client] the player name is too long to send"));
  EXPECT_EQ(net.host(), nullptr);
  EXPECT_TRUE(server.WaitUntil([&] { return server.Disconnections() == 1; }));
  EXPECT_TRUE(server.Messages().empty());
}

TEST(NetClientLoopback, SecondConnectLeavesTheOldConnectionFirst) {
  GameServerPeer server;
  server.SetAfterWelcome({w::BuildPlayerJoined(5, "Bob"), w::BuildPlayerStates({{5, w::Quantised(0, 0, 0)}})});
  qor::test::RecordingGame game;
  qor::test::RecordingListener listener(&game.calls);
  int64_t now = 1'000'000'000;
  NetClient net(&game, "me", nullptr, qor::test::ClockOptions([&] { return now; }));
  net.SetListener(&listener);
  ASSERT_TRUE(net.Connect("127.0.0.1", server.port()));
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000,
                           [&] { return net.remotePlayers().count(5) != 0 && net.remotePlayers().at(5).streamedIn; }));
  game.calls.clear();
  ASSERT_TRUE(net.Connect("127.0.0.1", server.port()));
  EXPECT_EQ(game.calls, (std::vector<std::string>{"SyncBlips", "DespawnRemotePlayer 5", "OnStopAll"}));
  EXPECT_EQ(net.state(), ConnectionState::Connecting);
  EXPECT_TRUE(server.WaitUntil([&] { return server.Disconnections() == 1; }));
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] { return net.state() == ConnectionState::Joined; }));
  EXPECT_EQ(server.Connections(), 2);
}

TEST(NetClientLoopback, ReceivedBytesSinceTheCountSurviveTheCounterWrapping) {
  GameServerPeer server;
  server.AnswerHelloWithNothing();
  qor::test::RecordingGame game;
  NetClient net(&game, "me");
  ASSERT_TRUE(net.Connect("127.0.0.1", server.port()));
  net.host()->totalReceivedData = 0xFFFFFF00u;
  const std::vector<uint8_t> count = w::BuildResourceCount(1, 100000);
  net.HandlePacket(count.data(), count.size());
  net.host()->totalReceivedData = 0x100;
  EXPECT_EQ(net.LoadProgress().bytesShown, 0x200u);
  net.StartResource("only", {});
  EXPECT_EQ(net.LoadProgress().bytesShown, 0u);  // all started: the counted bytes alone
}

TEST(NetClientLoopback, RejectThenReconnectAfterFiveSecondsWithTheReasonKept) {
  GameServerPeer server;
  server.AnswerHelloWithReject("Server is full");
  qor::test::RecordingGame game;
  int64_t now = 1'000'000'000;
  NetClient net(&game, "me", nullptr, qor::test::ClockOptions([&] { return now; }));
  ConnectPacer pacer;
  std::vector<int64_t> attempts;
  // What the frame driver does each frame.
  auto frame = [&] {
    if (net.state() == ConnectionState::Idle && pacer.Due(now)) {
      attempts.push_back(now);
      net.Connect("127.0.0.1", server.port());
    }
  };
  auto until = [&](const std::function<bool()>& done, int64_t step = 10'000'000) {
    return ServiceUntil(
        net, now, step,
        [&] {
          frame();
          return done();
        },
        std::chrono::seconds(4));
  };
  ASSERT_TRUE(until([&] { return net.rejected() && net.state() == ConnectionState::Idle; }));
  EXPECT_EQ(net.rejectionText(), "Server is full");
  EXPECT_TRUE(LogHas("[client] server rejected us: Server is full"));
  EXPECT_TRUE(LogHas("[client] disconnected by server"));

  server.AnswerHelloWithWelcome({});
  // Large clock steps while waiting out the pause, so a loaded machine reaches it within the wall-clock bound.
  ASSERT_TRUE(until([&] { return attempts.size() == 2; }, 100'000'000));
  EXPECT_GE(attempts[1] - attempts[0], 5'000'000'000);
  EXPECT_EQ(net.rejectionText(), "Server is full");  // kept while reconnecting
  ASSERT_TRUE(until([&] { return net.state() == ConnectionState::Joined; }));
  EXPECT_EQ(net.rejectionText(), "");
  EXPECT_FALSE(net.rejected());
}

TEST(NetClientLoopback, SilentServerIsLeftAndANewConnectionComesFromANewPort) {
  GameServerPeer server;
  qor::test::RecordingGame game;
  int64_t now = 1'000'000'000;
  NetClientOptions options = qor::test::ClockOptions([&] { return now; });
  options.silenceMs = 1500;  // ENet's real clock; the own clock is the fake one
  NetClient net(&game, "me", nullptr, options);
  ASSERT_TRUE(net.Connect("127.0.0.1", server.port()));
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] { return net.state() == ConnectionState::Joined; }));

  // The own clock alone runs far past the limit while ENet still hears the server: connection kept.
  const int64_t start = now;
  ServiceUntil(net, now, 100'000'000, [&] { return now - start > 20'000'000'000; });
  EXPECT_EQ(net.state(), ConnectionState::Joined);

  server.SetSilent(true);
  ASSERT_TRUE(ServiceUntil(
      net, now, 100'000'000, [&] { return net.state() == ConnectionState::Idle; }, std::chrono::seconds(5)));
  EXPECT_TRUE(LogHas("[client] the server went silent, connecting again"));
  server.SetSilent(false);

  ASSERT_TRUE(net.Connect("127.0.0.1", server.port()));
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] { return net.state() == ConnectionState::Joined; }));
  const std::vector<uint16_t> ports = server.ClientPorts();
  ASSERT_EQ(ports.size(), 2u);
  EXPECT_NE(ports[0], ports[1]);
}

// A server that welcomes and then goes silent, with a long frame while it is silent: the frame alone drops nothing,
// and the silence is still caught, the watch counted again from that frame.
TEST(NetClientLoopback, ASilenceWithALongFrameInsideItIsCaughtAfterTheFrame) {
  GameServerPeer server;
  qor::test::RecordingGame game;
  int64_t now = 1'000'000'000;
  NetClientOptions options = qor::test::ClockOptions([&] { return now; });
  options.silenceMs = 1000;  // ENet's real clock; the own clock is the fake one
  NetClient net(&game, "me", nullptr, options);
  ASSERT_TRUE(net.Connect("127.0.0.1", server.port()));
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] { return net.state() == ConnectionState::Joined; }));

  server.SetSilent(true);
  const auto heard = std::chrono::steady_clock::now();
  ServiceUntil(net, now, 5'000'000,
               [&] { return std::chrono::steady_clock::now() - heard > std::chrono::milliseconds(1200); });
  ASSERT_EQ(net.state(), ConnectionState::Joined) << "ENet's silence alone";
  now += 11'000'000'000;
  net.Service();
  EXPECT_EQ(net.state(), ConnectionState::Joined) << "the long frame alone";
  const int64_t frame = now;
  ASSERT_TRUE(ServiceUntil(
      net, now, 100'000'000, [&] { return net.state() == ConnectionState::Idle; }, std::chrono::seconds(5)));
  EXPECT_GT(now - frame, options.silenceNs);
  EXPECT_LE(now - frame, options.silenceNs + 200'000'000);
  EXPECT_TRUE(LogHas("[client] the server went silent, connecting again"));
}

// A resolver that answers only once the test opens its gate (or after a long while), and says where it ran.
struct SlowResolver {
  struct Gate {
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;
    int calls = 0;
    int returned = 0;
    std::thread::id ranOn;
  };
  std::shared_ptr<Gate> gate = std::make_shared<Gate>();

  // Knows "game.test" as loopback.
  std::function<std::optional<uint32_t>(const std::string&)> Function() const {
    return [gate = gate](const std::string& host) -> std::optional<uint32_t> {
      std::unique_lock hold(gate->lock);
      ++gate->calls;
      gate->ranOn = std::this_thread::get_id();
      gate->changed.wait_for(hold, std::chrono::seconds(5), [&] { return gate->open; });
      ++gate->returned;
      gate->changed.notify_all();
      if (host != "game.test") return std::nullopt;
      ENetAddress loopback{};
      enet_address_set_host_ip(&loopback, "127.0.0.1");
      return loopback.host;
    };
  }
  void Open() {
    const std::lock_guard hold(gate->lock);
    gate->open = true;
    gate->changed.notify_all();
  }
  // Until every call has returned, so no lookup outlives the test.
  bool WaitReturned(int calls) {
    std::unique_lock hold(gate->lock);
    return gate->changed.wait_for(hold, std::chrono::seconds(5), [&] { return gate->returned >= calls; });
  }
  int calls() {
    const std::lock_guard hold(gate->lock);
    return gate->calls;
  }
  std::thread::id ranOn() {
    const std::lock_guard hold(gate->lock);
    return gate->ranOn;
  }
};

// A client whose host lookups go through a SlowResolver, beside a loopback game server.
struct SlowLookupClient {
  GameServerPeer server;
  qor::test::RecordingGame game;
  int64_t now = 1'000'000'000;
  SlowResolver resolver;
  NetClient net{&game, "me", nullptr, Options()};

  NetClientOptions Options() {
    NetClientOptions options = qor::test::ClockOptions([this] { return now; });
    options.resolveHost = resolver.Function();
    return options;
  }
};

// A resolver that takes its time holds neither the attempt nor the frames after it; its answer is dialled.
TEST(NetClientLoopback, AHostNameIsLookedUpOffTheCallingThread) {
  SlowLookupClient rig;
  ASSERT_NE(rig.server.port(), 0);
  GameServerPeer& server = rig.server;
  qor::test::RecordingGame& game = rig.game;
  int64_t& now = rig.now;
  SlowResolver& resolver = rig.resolver;
  NetClient& net = rig.net;

  const auto start = std::chrono::steady_clock::now();
  EXPECT_TRUE(net.Connect("game.test", server.port()));
  for (int frame = 0; frame < 20; ++frame) {
    net.Service();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  ASSERT_TRUE(net.Connect("game.test", server.port())) << "the next attempt waits for the same lookup";
  net.Service();
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << "the frames waited for the lookup";
  EXPECT_EQ(net.state(), ConnectionState::Idle);
  EXPECT_EQ(net.host(), nullptr);
  ASSERT_TRUE(server.WaitUntil([&] { return resolver.calls() == 1; }));
  EXPECT_NE(resolver.ranOn(), std::this_thread::get_id());

  resolver.Open();
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] { return net.state() == ConnectionState::Joined; }));
  EXPECT_TRUE(LogHas("[client] connecting to game.test:" + std::to_string(server.port()) + " as 'me'"));
  EXPECT_EQ(resolver.calls(), 1);

  // A name the resolver does not know leaves the client idle, logged once the answer is in.
  ASSERT_TRUE(net.Connect("nowhere.test", server.port()));
  EXPECT_EQ(net.state(), ConnectionState::Idle) << "the old connection is left at once";
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] { return LogHas("[client] cannot resolve nowhere.test"); }));
  EXPECT_EQ(net.state(), ConnectionState::Idle);
  EXPECT_EQ(net.host(), nullptr);
  EXPECT_TRUE(resolver.WaitReturned(2));

  // The system's own lookup, off the thread as well.
  NetClient plain(&game, "me", nullptr, qor::test::ClockOptions([&] { return now; }));
  ASSERT_TRUE(plain.Connect("localhost", server.port()));
  ASSERT_TRUE(ServiceUntil(plain, now, 10'000'000, [&] { return plain.state() == ConnectionState::Joined; }));
}

// Reset leaves the client idle for good: a lookup that answers afterwards dials nothing.
TEST(NetClientLoopback, ALookupThatAnswersAfterAResetDialsNothing) {
  SlowLookupClient rig;
  ASSERT_NE(rig.server.port(), 0);
  GameServerPeer& server = rig.server;
  int64_t& now = rig.now;
  SlowResolver& resolver = rig.resolver;
  NetClient& net = rig.net;

  ASSERT_TRUE(net.Connect("game.test", server.port()));
  ASSERT_TRUE(server.WaitUntil([&] { return resolver.calls() == 1; }));
  net.Reset();
  resolver.Open();
  ASSERT_TRUE(resolver.WaitReturned(1));
  for (int frame = 0; frame < 20; ++frame) {
    net.Service();
    now += 10'000'000;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(net.host(), nullptr);
  EXPECT_EQ(net.state(), ConnectionState::Idle);
  EXPECT_EQ(server.Connections(), 0);
}

// A server that welcomes at once, and an 11 s frame right after the connection came up (a loading screen that holds
// Present, a minimised game): the hello goes out only with that late frame, and the welcome that answers it joins.
TEST(NetClientLoopback, ALongFrameRightAfterTheConnectDoesNotLeaveAServerThatWelcomesAtOnce) {
  GameServerPeer server;
  server.AnswerHelloWithWelcome({});
  qor::test::RecordingGame game;
  int64_t now = 1'000'000'000;
  NetClient net(&game, "me", nullptr, qor::test::ClockOptions([&] { return now; }));
  const uint64_t start = GetLogLinesSince(~uint64_t{0}).total;
  ASSERT_TRUE(net.Connect("127.0.0.1", server.port()));
  ASSERT_TRUE(ServiceUntil(net, now, 10'000'000, [&] { return net.state() == ConnectionState::Connected; }));
  now += 11'000'000'000;
  EXPECT_TRUE(ServiceUntil(net, now, 10'000'000, [&] { return net.state() == ConnectionState::Joined; }));
  for (const std::string& line : GetLogLinesSince(start).lines)
    EXPECT_EQ(line.find("[client] the server sent no welcome"), std::string::npos) << line;
  EXPECT_EQ(server.Connections(), 1);
}

// A server that takes the connection and the hello but never welcomes: the attempt fails at the limit, the server
// hears the client leave, and the next attempt keeps the pace of attempts.
TEST(NetClientLoopback, AServerThatNeverWelcomesIsLeftAndTriedAgain) {
  GameServerPeer server;
  server.AnswerHelloWithNothing();
  qor::test::RecordingGame game;
  int64_t now = 1'000'000'000;
  NetClient net(&game, "me", nullptr, qor::test::ClockOptions([&] { return now; }));
  ConnectPacer pacer;
  std::vector<int64_t> attempts;
  int64_t connectedAt = 0;
  int64_t leftAt = 0;
  auto frame = [&] {
    if (connectedAt == 0 && net.state() == ConnectionState::Connected) connectedAt = now;
    if (connectedAt != 0 && leftAt == 0 && net.state() == ConnectionState::Idle) leftAt = now;
    if (net.state() == ConnectionState::Idle && pacer.Due(now)) {
      attempts.push_back(now);
      net.Connect("127.0.0.1", server.port());
    }
  };
  auto until = [&](const std::function<bool()>& done) {
    return ServiceUntil(
        net, now, 50'000'000,
        [&] {
          frame();
          return done();
        },
        std::chrono::seconds(8));
  };
  ASSERT_TRUE(until([&] { return leftAt != 0; }));
  EXPECT_TRUE(LogHas("[client] the server sent no welcome, connecting again"));
  EXPECT_GT(leftAt - connectedAt, 10'000'000'000 - 50'000'000) << "left before the limit";
  EXPECT_LE(leftAt - connectedAt, 10'000'000'000 + 100'000'000);
  EXPECT_TRUE(server.WaitUntil([&] { return server.Disconnections() == 1; }));

  server.AnswerHelloWithWelcome({});
  ASSERT_TRUE(until([&] { return net.state() == ConnectionState::Joined; }));
  ASSERT_EQ(attempts.size(), 2u);
  EXPECT_GE(attempts[1] - attempts[0], 5'000'000'000);
  EXPECT_EQ(server.Connections(), 2);

  // Joined, the limit no longer applies.
  const int64_t joinedAt = now;
  ASSERT_TRUE(until([&] { return now - joinedAt > 15'000'000'000 || net.state() != ConnectionState::Joined; }));
  EXPECT_EQ(net.state(), ConnectionState::Joined);
}

}  // namespace
}  // namespace qor::client
