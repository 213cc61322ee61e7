#include "launcher/ServerQueryReply.h"

#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

namespace qor::launcher {
namespace {

// Built by hand from the datagram layout, not by the code under test.
struct ReplyBytes {
  ReplyBytes() {
    for (char c : std::string("QORI")) bytes.push_back(static_cast<uint8_t>(c));
  }
  std::vector<uint8_t> bytes;
  ReplyBytes& U8(uint8_t v) {
    bytes.push_back(v);
    return *this;
  }
  ReplyBytes& U16(uint16_t v) { return U8(v & 0xFF).U8(v >> 8); }
  ReplyBytes& U32(uint32_t v) { return U16(v & 0xFFFF).U16(v >> 16); }
  ReplyBytes& Text(const std::string& s) { return Raw(s, static_cast<uint16_t>(s.size())); }
  ReplyBytes& Raw(const std::string& s, uint16_t length) {
    U16(length);
    bytes.insert(bytes.end(), s.begin(), s.end());
    return *this;
  }
};

ReplyBytes UpToWorld(const std::string& name, uint8_t world) {
  ReplyBytes r;
  r.U32(0x01020304).U32(9).U8(1).U16(12).U16(64).Text(name).U8(world);
  return r;
}

TEST(QueryRequest, IsMagicThenLittleEndianSequence) {
  auto request = BuildQueryRequest(0xA1B2C3D4);
  EXPECT_EQ(std::vector<uint8_t>(request.begin(), request.end()),
            (std::vector<uint8_t>{'Q', 'O', 'R', 'Q', 0xD4, 0xC3, 0xB2, 0xA1}));
}

TEST(QueryReply, ReadsEveryField) {
  auto bytes = UpToWorld("Empire Bay", 2).Text("rp,de").bytes;
  auto reply = ParseQueryReply(bytes.data(), bytes.size());
  ASSERT_TRUE(reply);
  EXPECT_EQ(reply->sequence, 0x01020304u);
  EXPECT_EQ(reply->protocol, 9u);
  EXPECT_EQ(reply->edition, 1);
  EXPECT_EQ(reply->players, 12);
  EXPECT_EQ(reply->maxPlayers, 64);
  EXPECT_EQ(reply->name, "Empire Bay");
  EXPECT_EQ(reply->world, 2);
  EXPECT_EQ(reply->tags, "rp,de");
}

struct ReplyCase {
  const char* what;
  std::vector<uint8_t> bytes;
  bool accepted;
  uint8_t world = 0;
  std::string tags;
};

void PrintTo(const ReplyCase& c, std::ostream* os) { *os << c.what; }

class QueryReplyTable : public testing::TestWithParam<ReplyCase> {};

ReplyCase Rejected(const char* what, std::vector<uint8_t> bytes) { return {what, std::move(bytes), false, 0, ""}; }
ReplyCase Accepted(const char* what, std::vector<uint8_t> bytes, uint8_t world, std::string tags) {
  return {what, std::move(bytes), true, world, std::move(tags)};
}

TEST_P(QueryReplyTable, AcceptsOnlyWholeReplies) {
  const ReplyCase& c = GetParam();
  auto reply = ParseQueryReply(c.bytes.data(), c.bytes.size());
  ASSERT_EQ(reply.has_value(), c.accepted);
  if (!reply) return;
  EXPECT_EQ(reply->world, c.world);
  EXPECT_EQ(reply->tags, c.tags);
}

std::vector<uint8_t> Cut(std::vector<uint8_t> bytes, size_t drop) {
  bytes.resize(bytes.size() - drop);
  return bytes;
}

std::vector<uint8_t> WrongMagic() {
  auto bytes = UpToWorld("x", 2).bytes;
  bytes[3] = 'Q';
  return bytes;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, QueryReplyTable,
    testing::Values(
        Accepted("name of 64 bytes", UpToWorld(std::string(64, 'n'), 2).bytes, 2, ""),
        Rejected("name of 65 bytes", UpToWorld(std::string(65, 'n'), 2).bytes),
        Accepted("ends right after the world byte", UpToWorld("a", 2).bytes, 2, ""),
        Rejected("one stray byte after the world", UpToWorld("a", 2).U8(5).bytes),
        Accepted("tags of 128 bytes", UpToWorld("a", 2).Text(std::string(128, 't')).bytes, 2, std::string(128, 't')),
        Rejected("tags of 129 bytes", UpToWorld("a", 2).Text(std::string(129, 't')).bytes),
        Rejected("tags shorter than their length", UpToWorld("a", 2).Raw("ab", 3).bytes),
        Accepted("bytes after the tags", UpToWorld("a", 2).Text("x").U8(1).U8(2).bytes, 2, "x"),
        Accepted("world 0 is summer", UpToWorld("a", 0).bytes, 1, ""),
        Accepted("world 3 is summer", UpToWorld("a", 3).bytes, 1, ""),
        Accepted("world 1 is summer", UpToWorld("a", 1).bytes, 1, ""),
        Rejected("world byte missing", Cut(UpToWorld("a", 2).bytes, 1)),
        Rejected("name shorter than its length", ReplyBytes().U32(1).U32(1).U8(2).U16(0).U16(0).Raw("ab", 5).bytes),
        Rejected("wrong magic", WrongMagic()), Rejected("magic alone", ReplyBytes().bytes),
        Rejected("three bytes", std::vector<uint8_t>{'Q', 'O', 'R'})),
    [](const testing::TestParamInfo<ReplyCase>& info) {
      std::string name;
      for (const char* p = info.param.what; *p; ++p) name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
      return name;
    });

}  // namespace
}  // namespace qor::launcher
