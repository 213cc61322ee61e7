#include "launcher/ServerQuery.h"

#include <gtest/gtest.h>

#include <winsock2.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "tests/peers/query_responder/QueryResponder.h"

namespace qor::launcher {
namespace {

using namespace std::chrono_literals;
using test::QueryResponder;
using test::ResponderPlan;

// Polls until `done` holds or the limit passes; returns whether it held.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = 3000ms) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(2ms);
  }
  return true;
}

ServerQueryOptions Quick() {
  ServerQueryOptions options;
  options.pollWait = 5ms;
  options.answerTimeout = 300ms;
  return options;
}

ServerInfo First(ServerQuery& query) {
  auto infos = query.Snapshot();
  return infos.empty() ? ServerInfo{} : infos[0];
}

TEST(ServerQuery, AnswerShowsEveryFieldAndAPing) {
  QueryResponder responder;
  ResponderPlan plan;
  plan.name = "Lost Heaven";
  plan.tags = "race,de";
  plan.players = 5;
  plan.maxPlayers = 50;
  plan.protocol = 12;
  plan.edition = 2;
  plan.world = 2;
  responder.SetPlan(plan);
  ServerQuery query(Quick());
  query.SetAddresses({responder.address()});
  ASSERT_TRUE(WaitFor([&] { return First(query).status == kQueryAnswered; }));
  ServerInfo info = First(query);
  EXPECT_EQ(info.address, responder.address());
  EXPECT_EQ(info.name, "Lost Heaven");
  EXPECT_EQ(info.tags, "race,de");
  EXPECT_EQ(info.players, 5);
  EXPECT_EQ(info.maxPlayers, 50);
  EXPECT_EQ(info.protocol, 12u);
  EXPECT_EQ(info.world, 2);
  EXPECT_TRUE(info.hasPing);
  EXPECT_GE(info.ping, 0);
  EXPECT_LT(info.ping, 1000);
}

struct WireCase {
  const char* what;
  std::function<void(ResponderPlan&)> change;
  bool answered;
  std::string tags = "";
  uint8_t world = 2;
};

// Each reply goes over loopback UDP into the worker; an ignored one ends as not responding.
TEST(ServerQuery, RepliesOnTheWire) {
  const WireCase cases[] = {
      {"name of 64 bytes", [](ResponderPlan& p) { p.name = std::string(64, 'n'); }, true},
      {"name of 65 bytes", [](ResponderPlan& p) { p.name = std::string(65, 'n'); }, false},
      {"ends after the world byte", [](ResponderPlan& p) { p.tags.reset(); }, true},
      {"one stray byte after the world", [](ResponderPlan& p) { p.trailing = "x"; }, false},
      {"tags of 128 bytes", [](ResponderPlan& p) { p.tags = std::string(128, 't'); }, true, std::string(128, 't')},
      {"tags of 129 bytes", [](ResponderPlan& p) { p.tags = std::string(129, 't'); }, false},
      {"world 0", [](ResponderPlan& p) { p.world = 0; }, true, "", 1},
      {"world 3", [](ResponderPlan& p) { p.world = 3; }, true, "", 1},
      {"right sequence from another port", [](ResponderPlan& p) { p.fromOtherPort = true; }, false},
      {"wrong sequence", [](ResponderPlan& p) { p.sequenceShift = 1; }, false},
  };
  for (const WireCase& c : cases) {
    SCOPED_TRACE(c.what);
    QueryResponder responder;
    ResponderPlan plan;
    c.change(plan);
    responder.SetPlan(plan);
    ServerQuery query(Quick());
    query.SetAddresses({responder.address()});
    int expected = c.answered ? kQueryAnswered : kQueryNotResponding;
    ASSERT_TRUE(WaitFor([&] { return First(query).status == expected; }));
    ServerInfo info = First(query);
    if (c.answered) {
      EXPECT_EQ(info.name, plan.name);
      EXPECT_EQ(info.tags, c.tags);
      EXPECT_EQ(info.world, c.world);
    } else {
      EXPECT_GE(responder.SeenCount(), 1u);
      EXPECT_EQ(info.name, "");
    }
  }
}

TEST(ServerQuery, LateAnswerToAnEarlierRoundIsStale) {
  QueryResponder responder;
  ResponderPlan plan;
  plan.delay = 150ms;
  plan.maxAnswers = 1;  // only the first request is ever answered, late
  responder.SetPlan(plan);
  ServerQueryOptions options = Quick();
  options.answerTimeout = 600ms;
  ServerQuery query(options);
  query.SetAddresses({responder.address()});
  ASSERT_TRUE(WaitFor([&] { return responder.SeenCount() == 1; }));
  query.RequestRefresh();
  ASSERT_TRUE(WaitFor([&] { return responder.SeenCount() == 2; }));
  auto seen = responder.Seen();
  EXPECT_EQ(seen[1].sequence, seen[0].sequence + 1);
  ASSERT_TRUE(WaitFor([&] { return First(query).status == kQueryNotResponding; }));
  EXPECT_FALSE(First(query).hasPing);
}

TEST(ServerQuery, UnresolvableHostIsNotRespondingWithoutWaitingOnDns) {
  // Shared: a lookup runs on a thread of its own, which may still start after the query has gone.
  auto lookups = std::make_shared<std::atomic<int>>(0);
  auto otherHosts = std::make_shared<std::atomic<int>>(0);
  ServerQueryOptions options = Quick();
  options.answerTimeout = 60s;  // only the failed lookup can give the status
  options.resolve = [lookups, otherHosts](const std::string& host) -> std::optional<uint32_t> {
    ++*lookups;
    if (host != "nowhere.invalid") ++*otherHosts;
    return std::nullopt;
  };
  ServerQuery query(options);
  query.SetAddresses({"nowhere.invalid:27015", "10.0.0.5:abc"});
  ASSERT_TRUE(WaitFor([&] { return First(query).status == kQueryNotResponding; }, 1000ms));
  EXPECT_EQ(query.Snapshot()[1].status, kQueryInvalidAddress);
  query.RequestRefresh();
  ASSERT_TRUE(WaitFor([&] { return *lookups >= 2; }, 1000ms));  // tried again each round
  EXPECT_EQ(*otherHosts, 0);
}

TEST(ServerQuery, SameListKeepsResultsAndOnlyRefreshes) {
  QueryResponder responder;
  ServerQueryOptions options = Quick();
  ServerQuery query(options);
  query.SetAddresses({responder.address()});
  ASSERT_TRUE(WaitFor([&] { return First(query).status == kQueryAnswered; }));
  size_t asked = responder.SeenCount();
  ServerInfo before = First(query);

  query.SetAddresses({responder.address()});
  ServerInfo kept = First(query);
  EXPECT_EQ(kept.status, kQueryAnswered);
  EXPECT_EQ(kept.name, before.name);
  EXPECT_TRUE(kept.hasPing);
  EXPECT_TRUE(WaitFor([&] { return responder.SeenCount() > asked; }, 1000ms));  // a new round, well before 3 s
}

TEST(ServerQuery, SameAddressTwiceIsAskedTwiceAndBothAnswered) {
  QueryResponder responder;
  ServerQuery query(Quick());
  query.SetAddresses({responder.address(), responder.address()});
  ASSERT_TRUE(WaitFor([&] {
    auto infos = query.Snapshot();
    return infos.size() == 2 && infos[0].status == kQueryAnswered && infos[1].status == kQueryAnswered;
  }));
  auto seen = responder.Seen();
  ASSERT_GE(seen.size(), 2u);
  EXPECT_NE(seen[0].sequence, seen[1].sequence);
}

// The round and time-out rules read the injected clock: the test moves it instead of sleeping.
TEST(ServerQuery, RoundsEveryThreeSecondsAndTimesOutAfterTwoOnTheClock) {
  QueryResponder responder;
  ResponderPlan silent;
  silent.silent = true;
  responder.SetPlan(silent);
  std::atomic<int64_t> now{1000000000};
  ServerQueryOptions options;  // the real intervals
  options.pollWait = 5ms;
  options.clock = [&] { return now.load(); };
  ServerQuery query(options);
  query.SetAddresses({responder.address()});
  ASSERT_TRUE(WaitFor([&] { return responder.SeenCount() == 1; }));

  now += 2000000000;  // exactly 2 s: still querying
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(First(query).status, kQueryQuerying);
  now += 1;
  ASSERT_TRUE(WaitFor([&] { return First(query).status == kQueryNotResponding; }, 1000ms));
  EXPECT_EQ(responder.SeenCount(), 1u);

  now += 999999999;  // 3 s after the first round
  ASSERT_TRUE(WaitFor([&] { return responder.SeenCount() == 2; }, 1000ms));
  std::this_thread::sleep_for(50ms);
  EXPECT_EQ(responder.SeenCount(), 2u);
}

TEST(ServerQuery, StopsPromptlyAndForgetsEntries) {
  QueryResponder responder;
  ServerQuery query;  // the real 100 ms pass
  query.SetAddresses({responder.address()});
  auto start = std::chrono::steady_clock::now();
  query.Stop();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  EXPECT_TRUE(query.Snapshot().empty());
}

// Lookups that each take 2 s, two at a time: closing the launcher waits for none of them, and starts no other.
TEST(ServerQuery, StopDoesNotWaitForHangingLookups) {
  auto started = std::make_shared<std::atomic<int>>(0);
  ServerQueryOptions options;  // the real 100 ms pass
  options.lookupsInFlight = 2;
  options.resolve = [started](const std::string&) -> std::optional<uint32_t> {
    ++*started;
    std::this_thread::sleep_for(2s);
    return std::nullopt;
  };
  auto query = std::make_unique<ServerQuery>(options);
  query->SetAddresses({"a.invalid", "b.invalid", "c.invalid", "d.invalid", "e.invalid"});
  ASSERT_TRUE(WaitFor([&] { return *started >= 2; }));
  const auto start = std::chrono::steady_clock::now();
  query.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - start, 1s);
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(*started, 2) << "the limit holds, and no lookup begins once the query stops";
}

// A host whose lookup fails only after seconds, beside a server abroad: the round's requests and the receive
// passes wait for no lookup, so the other row is answered on the first round's request.
TEST(ServerQuery, ASlowFailingLookupKeepsNoOtherRowWaiting) {
  constexpr auto kSlowLookup = 4s;
  constexpr auto kAnswerDelay = 150ms;
  constexpr auto kAnsweredWithin = 5s;
  QueryResponder responder;
  ResponderPlan plan;
  plan.delay = kAnswerDelay;
  responder.SetPlan(plan);
  ServerQueryOptions options;  // the real rounds, time-out, pass and clock
  options.resolve = [slow = kSlowLookup](const std::string& host) -> std::optional<uint32_t> {
    if (host == "127.0.0.1") return htonl(INADDR_LOOPBACK);
    std::this_thread::sleep_for(slow);
    return std::nullopt;
  };
  ServerQuery query(options);
  query.SetAddresses({"slow.invalid:27015", responder.address()});
  ASSERT_TRUE(WaitFor([&] { return query.Snapshot()[1].status == kQueryAnswered; }, kAnsweredWithin));
  EXPECT_GE(query.Snapshot()[1].ping, 150);
  EXPECT_EQ(query.Snapshot()[0].status, kQueryQuerying);
}

// More hosts than may be looked up at once, whose lookups fail only after the next round has queued them
// again, ahead of a host that resolves: that host still gets its turn, and its server is answered.
TEST(ServerQuery, HostsThatKeepFailingSlowlyLeaveTheRestTheirTurn) {
  QueryResponder responder;
  ServerQueryOptions options;
  options.roundInterval = 200ms;
  options.lookupsInFlight = 2;
  options.resolve = [](const std::string& host) -> std::optional<uint32_t> {
    if (host == "good.example") return htonl(INADDR_LOOPBACK);
    std::this_thread::sleep_for(500ms);
    return std::nullopt;
  };
  ServerQuery query(options);
  const std::string good = "good.example:" + std::to_string(responder.port());
  query.SetAddresses({"f1.invalid", "f2.invalid", "f3.invalid", "f4.invalid", good});
  EXPECT_TRUE(WaitFor([&] { return query.Snapshot()[4].status == kQueryAnswered; }, 5000ms));
}

// A lookup that hangs is one lookup, however many rounds pass on the clock; the rounds go on for the other row
// every 3 s, and once the lookup has failed the next round tries the host again.
TEST(ServerQuery, AHangingLookupIsAskedOnceWhileTheRoundsGoOn) {
  struct Gate {
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    int lookups = 0;
  };
  auto gate = std::make_shared<Gate>();
  const auto lookups = [&] {
    std::lock_guard lock(gate->mutex);
    return gate->lookups;
  };
  QueryResponder responder;
  std::atomic<int64_t> now{1000000000};
  ServerQueryOptions options;  // the real intervals, on the test's clock
  options.pollWait = 5ms;
  options.clock = [&] { return now.load(); };
  options.resolve = [gate](const std::string& host) -> std::optional<uint32_t> {
    if (host == "127.0.0.1") return htonl(INADDR_LOOPBACK);
    std::unique_lock lock(gate->mutex);
    ++gate->lookups;
    gate->opened.wait(lock, [&] { return gate->open; });
    return std::nullopt;
  };
  ServerQuery query(options);
  query.SetAddresses({"hang.invalid", responder.address()});
  ASSERT_TRUE(WaitFor([&] { return responder.SeenCount() == 1 && lookups() == 1; }));
  for (size_t round = 2; round <= 4; ++round) {
    now += 3000000000;
    ASSERT_TRUE(WaitFor([&] { return responder.SeenCount() == round; }, 1000ms)) << round;
  }
  query.RequestRefresh();
  ASSERT_TRUE(WaitFor([&] { return responder.SeenCount() == 5; }, 1000ms));
  EXPECT_EQ(query.Snapshot()[1].status, kQueryAnswered);
  EXPECT_EQ(lookups(), 1);
  EXPECT_EQ(query.Snapshot()[0].status, kQueryQuerying);

  {
    std::lock_guard lock(gate->mutex);
    gate->open = true;
  }
  gate->opened.notify_all();
  ASSERT_TRUE(WaitFor([&] { return query.Snapshot()[0].status == kQueryNotResponding; }, 1000ms));
  EXPECT_EQ(lookups(), 1);
  now += 3000000000;
  EXPECT_TRUE(WaitFor([&] { return lookups() == 2; }, 1000ms));
}

}  // namespace
}  // namespace qor::launcher
