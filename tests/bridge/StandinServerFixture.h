#pragma once
// The stand-in game in a new game, and a network client that joins a test game server on the real clock.

#include <enet/enet.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <thread>
#include <utility>
#include <vector>

#include "client/game/BridgeState.h"
#include "client/net/NetClient.h"
#include "tests/bridge/StandinFixture.h"
#include "tests/peers/game_server/GameServerPeer.h"

namespace qor::test {

class StandinServerTest : public StandinTest {
 protected:
  static constexpr int64_t kTick = 50'000'000;  // a game tick of 50 ms

  // Boots the stand-in, starts a new game and ticks until its world is ready.
  void Ready(standin::StandinOptions options = {}) {
    Start(options);
    standin->StartNewGame();
    ASSERT_TRUE(TickUntilReady());
  }

  // Ready, then a test server that welcomes with `welcome` and sends `afterWelcome` and no resources, and the
  // network client joined to it.
  void Join(std::vector<std::vector<uint8_t>> afterWelcome, const wire::Welcome& welcome = {}) {
    ASSERT_NO_FATAL_FAILURE(Ready());
    server = std::make_unique<GameServerPeer>();
    ASSERT_NE(server->port(), 0);
    server->AnswerHelloWithWelcome(welcome);
    afterWelcome.push_back(wire::BuildResourceCount(0, 0));
    server->SetAfterWelcome(std::move(afterWelcome));
    client::NetClientOptions options;
    options.steadyClock = [] { return client::SteadyNow(); };
    net = std::make_unique<client::NetClient>(game.get(), "me", nullptr, options);
    ASSERT_TRUE(net->Connect("127.0.0.1", server->port()));
    ASSERT_TRUE(server->WaitUntil([&] {
      net->Service();
      return net->state() == client::ConnectionState::Joined;
    }));
  }

  // ENet's throttle may drop unreliable packets on a loaded machine; a test that counts states keeps them all.
  void KeepEveryState() { enet_peer_throttle_configure(net->peer(), 5000, 2, 0); }

  // Sends, then services the client until `arrived` holds (real time, 1 ms a poll, `polls` at most), then ticks
  // the game once.
  void Step(const std::vector<std::pair<std::vector<uint8_t>, uint8_t>>& messages, const std::function<bool()>& arrived,
            int polls = 500) {
    for (const auto& [message, channel] : messages) server->Send(message, channel);
    for (int wait = 0; wait < polls && !arrived(); ++wait) {
      net->Service();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    Ticks(1, kTick);
  }

  // Services the client and ticks the game until `done`, as long as the server waits.
  bool TickUntil(const std::function<bool()>& done) {
    return server->WaitUntil([&] {
      net->Service();
      Ticks(1, kTick);
      return done();
    });
  }

  static float Y(uint8_t* entity) {
    float p[3];
    standin::StandinGame::Position(entity, p);
    return p[1];
  }

  // The network client talks to the game as long as it lives: it goes first.
  void TearDown() override {
    net.reset();
    server.reset();
    StandinTest::TearDown();
  }

  std::unique_ptr<GameServerPeer> server;
  std::unique_ptr<client::NetClient> net;
};

}  // namespace qor::test
