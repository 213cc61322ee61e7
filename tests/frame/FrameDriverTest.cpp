#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <optional>
#include <thread>
#include <tuple>
#include <vector>

#include "client/runtime/frame/FrameDriver.h"
#include "tests/frame/QuietGame.h"

namespace qor::client {
namespace {

constexpr int64_t kSecond = 1'000'000'000;

class FrameClockTable : public ::testing::TestWithParam<std::tuple<int64_t, float>> {};

TEST_P(FrameClockTable, DeltaIsClamped) {
  FrameClock clock;
  EXPECT_FLOAT_EQ(clock.NextDelta(100 * kSecond), 1.0f / 60.0f);
  const auto [gap, expected] = GetParam();
  EXPECT_FLOAT_EQ(clock.NextDelta(100 * kSecond + gap), expected);
}

INSTANTIATE_TEST_SUITE_P(Gaps, FrameClockTable,
                         ::testing::Values(std::make_tuple(int64_t{16'000'000}, 0.016f),
                                           std::make_tuple(int64_t{0}, 0.0001f),
                                           std::make_tuple(int64_t{-kSecond}, 0.0001f),
                                           std::make_tuple(int64_t{50'000}, 0.0001f),
                                           std::make_tuple(3 * kSecond, 1.0f)));

TEST(FrameDriver, WithoutServerNothingOfTheNetworkIsMade) {
  test::QuietGame game;
  ClientOwners owners;
  FrameDriver driver(&game, ClientSettings{}, L"cache", owners);
  for (int i = 0; i < 3; ++i) driver.RunFrame();
  EXPECT_EQ(game.renderFrames, 3);
  EXPECT_EQ(owners.net, nullptr);
  EXPECT_EQ(owners.scripts, nullptr);
  EXPECT_EQ(owners.presence, nullptr);
}

// The first frame connects at once; after a drop the next attempt is due 5 s after the previous attempt.
TEST(FrameDriver, ConnectsAtOnceThenEveryFiveSecondsOfAttempts) {
  test::QuietGame game;
  ClientOwners owners;
  ClientSettings settings;
  settings.serverHost = "127.0.0.1";
  settings.port = 9;  // nothing answers; the attempt only has to be made
  int64_t now = 10 * kSecond;
  FrameDriverOptions options;
  options.steadyClock = [&] { return now; };
  options.net.steadyClock = [&] { return now; };
  options.makePresence = [] { return std::unique_ptr<PresenceSink>(); };
  FrameDriver driver(&game, settings, L"cache", owners, options);

  driver.RunFrame();
  ASSERT_NE(owners.net, nullptr);
  EXPECT_NE(owners.scripts, nullptr);
  NetClient* net = owners.net.get();
  EXPECT_EQ(net->state(), ConnectionState::Connecting);

  now += 3 * kSecond;
  net->Reset();  // the attempt failed
  driver.RunFrame();
  EXPECT_EQ(net->state(), ConnectionState::Idle);
  now += 2 * kSecond - 1;
  driver.RunFrame();
  EXPECT_EQ(net->state(), ConnectionState::Idle);
  now += 1;
  driver.RunFrame();
  EXPECT_EQ(net->state(), ConnectionState::Connecting);
  EXPECT_EQ(owners.net.get(), net) << "the session is made once";
  EXPECT_EQ(game.renderFrames, 4);
}

// A game whose event lists fill as the game would fill them, and that says how much still waits.
class QueueingGame : public test::QuietGame {
 public:
  void Queue() {
    damage.push_back({10, 4, 0xFFFF, false});
    hits.push_back({2, 5, 4});
    fights.push_back(2);
    melee.push_back({1, 1.0f, 2});
    shots.push_back({{1, 2, 3}, {4, 5, 6}});
    cars.push_back(7);
  }
  size_t Waiting() const {
    return damage.size() + hits.size() + fights.size() + melee.size() + shots.size() + cars.size();
  }
  std::vector<LocalDamageData> TakeLocalDamage() override { return std::move(damage); }
  std::vector<RemoteHitData> TakeRemoteHits() override { return std::move(hits); }
  std::vector<uint16_t> TakeFightStarts() override { return std::move(fights); }
  std::vector<uint32_t> TakeEnteredTrafficCars() override { return std::move(cars); }
  std::vector<MeleeActionData> TakeMeleeActions() override { return std::move(melee); }
  std::vector<ShotData> TakeShots() override { return std::move(shots); }

 private:
  std::vector<LocalDamageData> damage;
  std::vector<RemoteHitData> hits;
  std::vector<uint16_t> fights;
  std::vector<MeleeActionData> melee;
  std::vector<ShotData> shots;
  std::vector<uint32_t> cars;
};

// Single player, or a session not joined yet: what the game queues for a server is dropped each frame, so it
// neither grows for ever nor reaches a later session.
TEST(FrameDriver, EventsQueuedOutsideAJoinedSessionAreDroppedEachFrame) {
  for (const char* host : {"", "127.0.0.1"}) {
    SCOPED_TRACE(host);
    QueueingGame game;
    ClientOwners owners;
    ClientSettings settings;
    settings.serverHost = host;
    settings.port = 9;  // nothing answers
    FrameDriverOptions options;
    options.makePresence = [] { return std::unique_ptr<PresenceSink>(); };
    FrameDriver driver(&game, settings, L"cache", owners, options);
    for (int i = 0; i < 3; ++i) {
      game.Queue();
      ASSERT_EQ(game.Waiting(), 6u);
      driver.RunFrame();
      EXPECT_EQ(game.Waiting(), 0u);
    }
  }
}

// A resolver that answers only after a long while: the game's frames go on meanwhile, the attempts keep their pace.
TEST(FrameDriver, ASlowLookupDoesNotHoldTheFrames) {
  test::QuietGame game;
  ClientOwners owners;
  ClientSettings settings;
  settings.serverHost = "slow.test";
  settings.port = 9;
  int64_t now = 10 * kSecond;
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  auto lookups = std::make_shared<std::atomic<int>>(0);
  FrameDriverOptions options;
  options.steadyClock = [&] { return now; };
  options.net.steadyClock = [&] { return now; };
  options.net.resolveHost = [released, lookups](const std::string&) -> std::optional<uint32_t> {
    ++*lookups;
    released.wait_for(std::chrono::seconds(5));
    return std::nullopt;
  };
  options.makePresence = [] { return std::unique_ptr<PresenceSink>(); };
  FrameDriver driver(&game, settings, L"cache", owners, options);

  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 30; ++i) {
    driver.RunFrame();
    now += kSecond / 2;  // past two attempt marks
  }
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
  EXPECT_EQ(game.renderFrames, 30);
  EXPECT_EQ(owners.net->state(), ConnectionState::Idle);
  const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
  while (lookups->load() == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
  EXPECT_EQ(lookups->load(), 1) << "later attempts wait for the lookup under way";
  release->set_value();
}

}  // namespace
}  // namespace qor::client
