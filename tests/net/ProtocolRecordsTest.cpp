#include <gtest/gtest.h>

#include <numbers>

#include "client/net/ProtocolRecords.h"
#include "tests/peers/game_server/GameServerWire.h"

namespace qor::client {
namespace {

using Bytes = std::vector<uint8_t>;

TEST(ProtocolRecords, FullPlayerStateGoldenBytes) {
  PlayerStateData state;
  state.position = {1, 2, 3};
  state.heading = 0.5f;
  state.moveState = 1;
  state.vehicle = 0x0102;
  state.seat = 2;
  state.health = 75;
  state.weapon = 9;
  ByteWriter plain;
  WriteFullPlayerState(plain, state);
  const Bytes want = qor::test::wire::Bytes().Vec(1, 2, 3).F32(0.5f).U8(1).U16(0x0102).U8(2).F32(75).U8(9).U8(0).data;
  EXPECT_EQ(plain.bytes(), want);
  EXPECT_EQ(plain.size(), 26u);

  state.aiming = true;
  state.aimPoint = {4, 5, 6};
  ByteWriter aiming;
  WriteFullPlayerState(aiming, state);
  Bytes wantAim = want;
  wantAim[25] = 1;
  const Bytes aim = qor::test::wire::Bytes().Vec(4, 5, 6).data;
  wantAim.insert(wantAim.end(), aim.begin(), aim.end());
  EXPECT_EQ(aiming.bytes(), wantAim);
  EXPECT_EQ(aiming.size(), 38u);
}

TEST(ProtocolRecords, QuantisedPlayerStateSizesAndFields) {
  struct Row {
    Bytes bytes;
    size_t size;
    uint16_t vehicle;
    bool aiming;
  };
  // x=12.3 y=-4.5 z=0.1, heading 0, bits: run, seat 3.
  const Bytes base = {123, 0, 0xD3, 0xFF, 1, 0, 0, 1 | (3 << 3)};
  Bytes withVehicle = base;
  withVehicle[7] |= 4;
  withVehicle.insert(withVehicle.end(), {7, 0});
  Bytes withBoth = withVehicle;
  withBoth[7] |= 0x80;
  const Row rows[] = {
      {base, 10, 0xFFFF, false},
      {withVehicle, 12, 7, false},
      {withBoth, 18, 7, true},
  };
  for (const Row& row : rows) {
    Bytes bytes = row.bytes;
    bytes.insert(bytes.end(), {80, 5});  // health, weapon
    if (row.aiming) bytes.insert(bytes.end(), {10, 0, 20, 0, 0xE2, 0xFF});
    ASSERT_EQ(bytes.size(), row.size);
    ByteReader reader(bytes.data(), bytes.size());
    const PlayerStateData s = ReadQuantisedPlayerState(reader);
    EXPECT_TRUE(reader.ok());
    EXPECT_EQ(reader.position(), row.size);
    EXPECT_FLOAT_EQ(s.position.x, 12.3f);
    EXPECT_FLOAT_EQ(s.position.y, -4.5f);
    EXPECT_FLOAT_EQ(s.position.z, 0.1f);
    EXPECT_EQ(s.moveState, 1);
    EXPECT_EQ(s.seat, 3);
    EXPECT_EQ(s.vehicle, row.vehicle);
    EXPECT_EQ(s.health, 80);
    EXPECT_EQ(s.weapon, 5);
    EXPECT_EQ(s.aiming, row.aiming);
    if (row.aiming) {
      EXPECT_FLOAT_EQ(s.aimPoint.x, 1);
      EXPECT_FLOAT_EQ(s.aimPoint.z, -3);
    }
    ByteReader shortReader(bytes.data(), bytes.size() - 1);
    ReadQuantisedPlayerState(shortReader);
    EXPECT_FALSE(shortReader.ok());
  }
}

TEST(ProtocolRecords, QuantisedHeadingRange) {
  const std::pair<uint8_t, double> rows[] = {{0, 0},
                                             {64, std::numbers::pi / 2},
                                             {128, std::numbers::pi},
                                             {129, -std::numbers::pi + 2 * std::numbers::pi / 256}};
  for (const auto& [byte, heading] : rows) {
    Bytes bytes = {0, 0, 0, 0, 0, 0, byte, 0, 100, 0};
    ByteReader reader(bytes.data(), bytes.size());
    EXPECT_FLOAT_EQ(ReadQuantisedPlayerState(reader).heading, static_cast<float>(heading)) << int{byte};
  }
}

TEST(ProtocolRecords, VehicleStateGoldenBytesBothWays) {
  VehicleStateData state;
  state.position = {1, 2, 3};
  state.rotation = {0, 0, 0.5f, 1};
  state.velocity = {4, 5, 6};
  state.engine[0] = 0.25f;
  state.engine[3] = 1;
  state.flags = 0x81;
  ByteWriter writer;
  WriteVehicleState(writer, state);
  const Bytes want = qor::test::wire::Bytes()
                         .Vec(1, 2, 3)
                         .F32(0)
                         .F32(0)
                         .F32(0.5f)
                         .F32(1)
                         .Vec(4, 5, 6)
                         .F32(0.25f)
                         .F32(0)
                         .F32(0)
                         .F32(1)
                         .U8(0x81)
                         .data;
  ASSERT_EQ(writer.bytes(), want);
  EXPECT_EQ(want.size(), 57u);
  ByteReader reader(want.data(), want.size());
  const VehicleStateData back = ReadVehicleState(reader);
  EXPECT_TRUE(reader.ok());
  EXPECT_EQ(back.rotation.z, 0.5f);
  EXPECT_EQ(back.engine[3], 1);
  EXPECT_EQ(back.flags, 0x81);
  ByteReader cut(want.data(), 20);  // the rotation does not fit: identity
  EXPECT_EQ(ReadVehicleState(cut).rotation.w, 1);
  EXPECT_FALSE(cut.ok());
}

TEST(ProtocolRecords, CutUtf8StopsAtCharacterBoundary) {
  const std::string euro = "\xE2\x82\xAC";  // three bytes
  const struct {
    std::string text;
    size_t max;
    size_t kept;
  } rows[] = {
      {std::string(300, 'a'), 255, 255},
      {std::string(254, 'a') + euro, 255, 254},
      {std::string(253, 'a') + euro, 255, 253},
      {std::string(252, 'a') + euro, 255, 255},
      {"short", 255, 5},
      {std::string(300, '\x80'), 255, 255},  // not UTF-8: cut where asked
  };
  for (const auto& row : rows) EXPECT_EQ(CutUtf8(row.text, row.max).size(), row.kept);
}

}  // namespace
}  // namespace qor::client
