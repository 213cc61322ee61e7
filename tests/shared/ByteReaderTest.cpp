#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "shared/ByteReader.h"
#include "shared/ByteWriter.h"

namespace qor {
namespace {

std::vector<uint8_t> StringField(size_t length, char fill = 'x') {
  ByteWriter w;
  w.PutString(std::string(length, fill));
  return w.bytes();
}

TEST(ByteReader, FixedWidthsAreLittleEndianAndShortReadsKeepThePosition) {
  const std::vector<uint8_t> bytes = {0x01, 0x34, 0x12, 0x78, 0x56, 0x34, 0x12, 0xAA};
  ByteReader r(bytes.data(), bytes.size());
  EXPECT_EQ(r.ReadU8(), 0x01);
  EXPECT_EQ(r.ReadU16(), 0x1234);
  EXPECT_EQ(r.ReadU32(), 0x12345678u);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.position(), 7u);
  // One byte left: a u16 yields 0, clears ok and leaves the byte for the next read.
  EXPECT_EQ(r.ReadU16(), 0);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.position(), 7u);
  EXPECT_EQ(r.ReadU8(), 0xAA);
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.ReadU64(), 0u);
}

TEST(ByteReader, SignedAndFloatingValuesRoundTripThroughTheWriter) {
  ByteWriter w;
  w.PutI8(-2);
  w.PutI16(-300);
  w.PutI32(-70000);
  w.PutI64(-5000000000LL);
  w.PutF32(1.5f);
  w.PutF64(-0.25);
  w.PutU64(0x0102030405060708ULL);
  ByteReader r(w.bytes().data(), w.size());
  EXPECT_EQ(r.ReadI8(), -2);
  EXPECT_EQ(r.ReadI16(), -300);
  EXPECT_EQ(r.ReadI32(), -70000);
  EXPECT_EQ(r.ReadI64(), -5000000000LL);
  EXPECT_EQ(r.ReadF32(), 1.5f);
  EXPECT_EQ(r.ReadF64(), -0.25);
  EXPECT_EQ(r.ReadU64(), 0x0102030405060708ULL);
  EXPECT_TRUE(r.ok());
  EXPECT_EQ(r.remaining(), 0u);
  EXPECT_EQ(w.bytes()[3], 0x90);  // -70000 = 0xFFFEEE90, least significant byte first after the i8 and i16
}

struct StringCase {
  const char* name;
  std::vector<uint8_t> bytes;
  size_t max;
  bool okBefore;
  std::string want;
  bool wantOk;
  size_t wantPosition;
};

TEST(ByteReader, StringTable) {
  std::vector<uint8_t> truncated = StringField(10);
  truncated.resize(8);
  const std::vector<StringCase> cases = {
      {"at maximum", StringField(64), 64, true, std::string(64, 'x'), true, 66},
      {"one over maximum", StringField(65), 64, true, "", false, 2},
      {"zero length", StringField(0), 64, true, "", true, 2},
      {"bytes missing", truncated, 64, true, "", false, 2},
      {"no length", {0x05}, 64, true, "", false, 0},
      {"reader already failed", StringField(3), 64, false, "", false, 2},
  };
  for (const StringCase& c : cases) {
    SCOPED_TRACE(c.name);
    ByteReader r(c.bytes.data(), c.bytes.size());
    if (!c.okBefore) r.Fail();
    EXPECT_EQ(r.ReadString(c.max), c.want);
    EXPECT_EQ(r.ok(), c.wantOk);
    EXPECT_EQ(r.position(), c.wantPosition);
  }
}

TEST(ByteReader, BytesReadWholeOrNotAtAll) {
  const std::vector<uint8_t> bytes = {1, 2, 3};
  ByteReader r(bytes.data(), bytes.size());
  EXPECT_EQ(r.ReadBytes(4), "");
  EXPECT_FALSE(r.ok());
  EXPECT_EQ(r.position(), 0u);
  EXPECT_EQ(r.ReadBytes(3), std::string("\x01\x02\x03", 3));

  ByteReader into(bytes.data(), bytes.size());
  std::array<uint8_t, 4> out = {9, 9, 9, 9};
  into.ReadInto(out.data(), 4);
  EXPECT_FALSE(into.ok());
  EXPECT_EQ(into.position(), 0u);
  EXPECT_EQ(out, (std::array<uint8_t, 4>{9, 9, 9, 9}));
  ByteReader whole(bytes.data(), bytes.size());
  whole.ReadInto(out.data(), 3);
  EXPECT_TRUE(whole.ok());
  EXPECT_EQ(whole.position(), 3u);
  EXPECT_EQ(out, (std::array<uint8_t, 4>{1, 2, 3, 9}));
}

}  // namespace
}  // namespace qor
