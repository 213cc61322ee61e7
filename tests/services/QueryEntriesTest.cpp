#include "launcher/ServerQueryEntries.h"

#include <gtest/gtest.h>

#include "launcher/HostLookups.h"

namespace qor::launcher {
namespace {

constexpr int64_t kMs = 1000000;
constexpr uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in network byte order

QueryReply Reply(uint32_t sequence, const std::string& name = "srv") {
  QueryReply reply;
  reply.sequence = sequence;
  reply.protocol = 5;
  reply.edition = 2;
  reply.players = 4;
  reply.maxPlayers = 10;
  reply.name = name;
  reply.world = 2;
  reply.tags = "a,b";
  return reply;
}

// Entries for the addresses, resolved to loopback and sent their first request at `now`.
std::vector<QueryEntry> Sent(const std::vector<std::string>& addresses, uint32_t& sequence, int64_t now) {
  auto entries = MergeQueryEntries({}, addresses);
  for (const std::string& host : HostsToResolve(entries)) ApplyLookup(entries, host, kLoopback);
  StampRequests(entries, sequence, now, [](const QueryEntry&) {});
  return entries;
}

TEST(QueryEntries, NewEntriesSplitTheAddress) {
  struct Case {
    std::string address;
    int status;
    std::string host;
    uint16_t port;
  };
  const Case cases[] = {
      {" 10.0.0.5 ", kQueryQuerying, "10.0.0.5", 27015},
      {"host:080", kQueryQuerying, "host", 80},
      {"host:80x", kQueryQuerying, "host", 80},
      {"10.0.0.5:abc", kQueryInvalidAddress, "", 27015},
      {"10.0.0.5:0", kQueryInvalidAddress, "", 27015},
      {"10.0.0.5:65536", kQueryInvalidAddress, "", 27015},
      {"h:99999999999999999999", kQueryInvalidAddress, "", 27015},
      {":27015", kQueryInvalidAddress, "", 27015},
      {"   ", kQueryInvalidAddress, "", 27015},
      // A control byte is in no server's name; the host would reach the settings file and a folder name.
      {"10.0.0.5:27015\rname=x", kQueryInvalidAddress, "", 27015},
      {"10.0.0.5\n", kQueryInvalidAddress, "", 27015},
      {std::string("10.0.0.5\0x", 10), kQueryInvalidAddress, "", 27015},
      {"host\x7f:1", kQueryInvalidAddress, "", 27015},
  };
  for (const Case& c : cases) {
    auto entries = MergeQueryEntries({}, {c.address});
    ASSERT_EQ(entries.size(), 1u);
    const QueryEntry& e = entries[0];
    EXPECT_EQ(e.info.address, c.address);
    EXPECT_EQ(e.info.status, c.status) << c.address;
    if (c.status == kQueryQuerying) {
      EXPECT_EQ(e.host, c.host) << c.address;
      EXPECT_EQ(e.port, c.port) << c.address;
    }
    EXPECT_EQ(e.info.edition, 2);
    EXPECT_EQ(e.info.world, 1);
    EXPECT_FALSE(e.info.hasPing);
  }
}

TEST(QueryEntries, InvalidAddressIsNeverLookedUpOrSent) {
  auto entries = MergeQueryEntries({}, {"10.0.0.5:abc"});
  EXPECT_TRUE(HostsToResolve(entries).empty());
  ApplyLookup(entries, "", kLoopback);
  ApplyLookup(entries, "10.0.0.5", kLoopback);
  uint32_t sequence = 1;
  int sends = 0;
  StampRequests(entries, sequence, 5 * kMs, [&](const QueryEntry&) { ++sends; });
  EXPECT_EQ(sends, 0);
  EXPECT_EQ(entries[0].info.status, kQueryInvalidAddress);
}

TEST(QueryEntries, SameListKeepsResultsAndDropsTheRest) {
  uint32_t sequence = 1;
  auto entries = Sent({"127.0.0.1:1", "127.0.0.1:2"}, sequence, 10 * kMs);
  ApplyReply(entries, Reply(entries[0].requestSequence, "one"), kLoopback, 1, 17 * kMs);

  auto same = MergeQueryEntries(entries, {"127.0.0.1:1", "127.0.0.1:2"});
  ASSERT_EQ(same.size(), 2u);
  EXPECT_EQ(same[0].info.status, kQueryAnswered);
  EXPECT_EQ(same[0].info.name, "one");
  EXPECT_EQ(same[0].info.ping, 7);
  EXPECT_TRUE(same[0].resolved);
  EXPECT_EQ(same[0].requestSequence, entries[0].requestSequence);

  auto changed = MergeQueryEntries(entries, {"127.0.0.1:3", "127.0.0.1:1"});
  ASSERT_EQ(changed.size(), 2u);
  EXPECT_EQ(changed[0].info.status, kQueryQuerying);
  EXPECT_FALSE(changed[0].resolved);
  EXPECT_EQ(changed[1].info.name, "one");
}

TEST(QueryEntries, SameAddressTwiceGetsTwoSequencesAndTwoAnswers) {
  uint32_t sequence = 40;
  auto entries = Sent({"127.0.0.1:9", "127.0.0.1:9"}, sequence, 1 * kMs);
  EXPECT_EQ(entries[0].requestSequence, 40u);
  EXPECT_EQ(entries[1].requestSequence, 41u);
  EXPECT_EQ(sequence, 42u);
  ApplyReply(entries, Reply(41, "second"), kLoopback, 9, 2 * kMs);
  EXPECT_EQ(entries[0].info.status, kQueryQuerying);
  EXPECT_EQ(entries[1].info.name, "second");
  ApplyReply(entries, Reply(40, "first"), kLoopback, 9, 3 * kMs);
  EXPECT_EQ(entries[0].info.name, "first");
  EXPECT_EQ(entries[1].info.name, "second");
}

TEST(QueryEntries, ReplyCountsOnlyFromTheAskedAddressWithTheCurrentSequence) {
  uint32_t sequence = 1;
  auto entries = Sent({"127.0.0.1:500"}, sequence, 1 * kMs);
  uint32_t asked = entries[0].requestSequence;
  ApplyReply(entries, Reply(asked), kLoopback, 501, 2 * kMs);      // right sequence, other port
  ApplyReply(entries, Reply(asked), 0x0200007F, 500, 2 * kMs);     // right sequence, other host
  ApplyReply(entries, Reply(asked + 1), kLoopback, 500, 2 * kMs);  // wrong sequence
  EXPECT_EQ(entries[0].info.status, kQueryQuerying);

  StampRequests(entries, sequence, 3 * kMs, [](const QueryEntry&) {});  // the next round
  ApplyReply(entries, Reply(asked), kLoopback, 500, 4 * kMs);           // stale
  EXPECT_EQ(entries[0].info.status, kQueryQuerying);
  ApplyReply(entries, Reply(asked + 1), kLoopback, 500, 4 * kMs + 999999);
  EXPECT_EQ(entries[0].info.status, kQueryAnswered);
  EXPECT_EQ(entries[0].info.ping, 1);  // 1.999999 ms
  EXPECT_EQ(entries[0].info.tags, "a,b");
  EXPECT_EQ(entries[0].info.world, 2);
}

TEST(QueryEntries, UnansweredRequestsExpireAfterTheTimeout) {
  const int64_t timeout = 2000 * kMs;
  uint32_t sequence = 1;
  auto entries = Sent({"127.0.0.1:1", "127.0.0.1:2"}, sequence, 100 * kMs);
  ApplyReply(entries, Reply(entries[1].requestSequence), kLoopback, 2, 150 * kMs);

  ExpireRequests(entries, 100 * kMs + timeout, timeout);  // exactly the timeout: not yet
  EXPECT_EQ(entries[0].info.status, kQueryQuerying);
  ExpireRequests(entries, 100 * kMs + timeout + 1, timeout);
  EXPECT_EQ(entries[0].info.status, kQueryNotResponding);
  EXPECT_EQ(entries[1].info.status, kQueryAnswered);

  // The next round: an answered server that goes quiet keeps its answer until the timeout passes.
  StampRequests(entries, sequence, 3000 * kMs, [](const QueryEntry&) {});
  ExpireRequests(entries, 4000 * kMs, timeout);
  EXPECT_EQ(entries[1].info.status, kQueryAnswered);
  EXPECT_TRUE(entries[1].info.hasPing);
  ExpireRequests(entries, 5001 * kMs, timeout);
  EXPECT_EQ(entries[1].info.status, kQueryNotResponding);
  EXPECT_FALSE(entries[1].info.hasPing);
}

// A host is looked up once for all its addresses; a failed lookup leaves it to be tried again.
TEST(QueryEntries, FailedLookupShowsNotRespondingAndIsTriedAgain) {
  auto entries = MergeQueryEntries({}, {"nowhere.invalid", "nowhere.invalid:2", "other.invalid", "nowhere.invalid"});
  EXPECT_EQ(HostsToResolve(entries), (std::vector<std::string>{"nowhere.invalid", "other.invalid"}));
  ApplyLookup(entries, "nowhere.invalid", std::nullopt);
  EXPECT_EQ(entries[0].info.status, kQueryNotResponding);
  EXPECT_EQ(entries[1].info.status, kQueryNotResponding);
  EXPECT_EQ(entries[3].info.status, kQueryNotResponding);
  EXPECT_EQ(entries[2].info.status, kQueryQuerying);
  EXPECT_EQ(HostsToResolve(entries).size(), 2u);

  ApplyLookup(entries, "nowhere.invalid", kLoopback);
  EXPECT_TRUE(entries[0].resolved);
  EXPECT_EQ(entries[1].ipv4, kLoopback);
  EXPECT_EQ(entries[1].port, 2);
  EXPECT_EQ(HostsToResolve(entries), (std::vector<std::string>{"other.invalid"}));

  // A later lookup of the host changes no entry that is resolved already.
  ApplyLookup(entries, "nowhere.invalid", std::nullopt);
  EXPECT_TRUE(entries[0].resolved);
  EXPECT_EQ(entries[0].ipv4, kLoopback);
}

// A resolved entry is asked at once, without asking again the entries a round asked already.
TEST(QueryEntries, RequestsGoOnlyToTheEntriesChosen) {
  uint32_t sequence = 1;
  auto entries = Sent({"127.0.0.1:1"}, sequence, 1 * kMs);
  entries = MergeQueryEntries(entries, {"127.0.0.1:1", "late.example:2"});
  ApplyLookup(entries, "late.example", kLoopback);
  std::vector<std::string> sent;
  StampRequests(
      entries, sequence, 2 * kMs, [&](const QueryEntry& e) { sent.push_back(e.info.address); },
      [](const QueryEntry& e) { return e.host == "late.example" && e.requestSequence == 0; });
  EXPECT_EQ(sent, (std::vector<std::string>{"late.example:2"}));
  EXPECT_EQ(entries[0].requestSequence, 1u);
  EXPECT_EQ(entries[1].requestSequence, 2u);
  EXPECT_EQ(entries[1].sendTime, 2 * kMs);
}

// At most one lookup of a host at a time, and no more than the limit in all; a round's queue replaces the
// last one's, so a host that left the list is not looked up.
TEST(HostLookups, OneLookupAHostAndTheLimitInAll) {
  HostLookups lookups(2);
  lookups.Queue({"a", "b", "a", "c"});
  EXPECT_EQ(lookups.TakeStartable(), (std::vector<std::string>{"a", "b"}));
  EXPECT_TRUE(lookups.TakeStartable().empty());  // the limit
  lookups.Queue({"a", "b", "d"});                // the next round, with a and b still in flight
  EXPECT_EQ(lookups.Queued(), 1u);
  lookups.Finished("b");
  EXPECT_EQ(lookups.TakeStartable(), (std::vector<std::string>{"d"}));
  EXPECT_EQ(lookups.InFlight(), 2u);
  lookups.Finished("a");
  lookups.Finished("d");
  EXPECT_TRUE(lookups.TakeStartable().empty());  // c left the list with the round that dropped it
  lookups.Queue({"a"});
  EXPECT_EQ(lookups.TakeStartable(), (std::vector<std::string>{"a"}));
}

// Hosts whose lookups fail only after a round has passed, ahead of one that resolves: each round queues them
// again, yet the host further down the list gets its turn, since the hosts never looked up, then those looked
// up longest ago, go first.
TEST(HostLookups, HostsThatKeepFailingTakeTurnsWithTheRest) {
  using Hosts = std::vector<std::string>;
  const Hosts listed = {"f1.invalid", "f2.invalid", "f3.invalid", "f4.invalid", "good.example"};
  HostLookups lookups(2);
  lookups.Queue(listed);
  EXPECT_EQ(lookups.TakeStartable(), (Hosts{"f1.invalid", "f2.invalid"}));
  lookups.Queue(listed);  // a round while they hang
  lookups.Finished("f1.invalid");
  lookups.Finished("f2.invalid");
  EXPECT_EQ(lookups.TakeStartable(), (Hosts{"f3.invalid", "f4.invalid"}));
  lookups.Queue(listed);
  lookups.Finished("f3.invalid");
  lookups.Finished("f4.invalid");
  EXPECT_EQ(lookups.TakeStartable(), (Hosts{"good.example", "f1.invalid"}));

  // A host that left the list and came back is as new.
  lookups.Finished("good.example");
  lookups.Finished("f1.invalid");
  lookups.Queue({"f2.invalid", "f3.invalid"});
  lookups.Queue({"f1.invalid", "f2.invalid", "f3.invalid", "f4.invalid"});
  EXPECT_EQ(lookups.TakeStartable(), (Hosts{"f1.invalid", "f4.invalid"}));
}

}  // namespace
}  // namespace qor::launcher
