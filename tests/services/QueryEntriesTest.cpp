#include "launcher/ServerQueryEntries.h"

#include <gtest/gtest.h>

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
  for (const auto& lookup : CollectUnresolved(entries)) ApplyLookup(entries, lookup.address, kLoopback);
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
  EXPECT_TRUE(CollectUnresolved(entries).empty());
  ApplyLookup(entries, "10.0.0.5:abc", kLoopback);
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

TEST(QueryEntries, FailedLookupShowsNotRespondingAndIsTriedAgain) {
  auto entries = MergeQueryEntries({}, {"nowhere.invalid", "nowhere.invalid:2", "nowhere.invalid"});
  auto pending = CollectUnresolved(entries);
  ASSERT_EQ(pending.size(), 2u);  // each address text once
  EXPECT_EQ(pending[0].host, "nowhere.invalid");
  ApplyLookup(entries, "nowhere.invalid", std::nullopt);
  EXPECT_EQ(entries[0].info.status, kQueryNotResponding);
  EXPECT_EQ(entries[2].info.status, kQueryNotResponding);
  EXPECT_EQ(entries[1].info.status, kQueryQuerying);
  EXPECT_EQ(CollectUnresolved(entries).size(), 2u);

  ApplyLookup(entries, "nowhere.invalid", kLoopback);
  EXPECT_TRUE(entries[0].resolved);
  EXPECT_EQ(entries[0].ipv4, kLoopback);
  EXPECT_EQ(CollectUnresolved(entries).size(), 1u);
}

}  // namespace
}  // namespace qor::launcher
