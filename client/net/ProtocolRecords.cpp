#include "client/net/ProtocolRecords.h"

#include <numbers>

namespace qor::client {

Vec3 ReadVec3(ByteReader& reader) {
  Vec3 value;
  value.x = reader.ReadF32();
  value.y = reader.ReadF32();
  value.z = reader.ReadF32();
  return value;
}

Quat ReadQuat(ByteReader& reader) {
  if (reader.remaining() < 16) {
    reader.Fail();
    return Quat{};
  }
  Quat value;
  value.x = reader.ReadF32();
  value.y = reader.ReadF32();
  value.z = reader.ReadF32();
  value.w = reader.ReadF32();
  return value;
}

void WriteVec3(ByteWriter& writer, const Vec3& value) {
  writer.PutF32(value.x);
  writer.PutF32(value.y);
  writer.PutF32(value.z);
}

void WriteQuat(ByteWriter& writer, const Quat& value) {
  writer.PutF32(value.x);
  writer.PutF32(value.y);
  writer.PutF32(value.z);
  writer.PutF32(value.w);
}

namespace {

Vec3 ReadDecimetres(ByteReader& reader) {
  Vec3 value;
  value.x = static_cast<float>(reader.ReadI16() / 10.0);
  value.y = static_cast<float>(reader.ReadI16() / 10.0);
  value.z = static_cast<float>(reader.ReadI16() / 10.0);
  return value;
}

}  // namespace

PlayerStateData ReadQuantisedPlayerState(ByteReader& reader) {
  PlayerStateData state;
  state.position = ReadDecimetres(reader);
  double heading = reader.ReadU8() * 2.0 * std::numbers::pi / 256.0;
  if (heading > std::numbers::pi) heading -= 2.0 * std::numbers::pi;
  state.heading = static_cast<float>(heading);
  const uint8_t bits = reader.ReadU8();
  state.moveState = bits & 0x03;
  state.seat = (bits >> 3) & 0x0F;
  state.vehicle = (bits & 0x04) != 0 ? reader.ReadU16() : uint16_t{0xFFFF};
  state.health = reader.ReadU8();
  state.weapon = reader.ReadU8();
  state.aiming = (bits & 0x80) != 0;
  if (state.aiming) state.aimPoint = ReadDecimetres(reader);
  return state;
}

void WriteFullPlayerState(ByteWriter& writer, const PlayerStateData& state) {
  WriteVec3(writer, state.position);
  writer.PutF32(state.heading);
  writer.PutU8(state.moveState);
  writer.PutU16(state.vehicle);
  writer.PutU8(state.seat);
  writer.PutF32(state.health);
  writer.PutU8(state.weapon);
  writer.PutU8(state.aiming ? 1 : 0);
  if (state.aiming) WriteVec3(writer, state.aimPoint);
}

VehicleStateData ReadVehicleState(ByteReader& reader) {
  VehicleStateData state;
  state.position = ReadVec3(reader);
  state.rotation = ReadQuat(reader);
  state.velocity = ReadVec3(reader);
  for (float& value : state.engine) value = reader.ReadF32();
  state.flags = reader.ReadU8();
  return state;
}

void WriteVehicleState(ByteWriter& writer, const VehicleStateData& state) {
  WriteVec3(writer, state.position);
  WriteQuat(writer, state.rotation);
  WriteVec3(writer, state.velocity);
  for (float value : state.engine) writer.PutF32(value);
  writer.PutU8(state.flags);
}

std::string_view CutUtf8(std::string_view text, size_t maxBytes) {
  if (text.size() <= maxBytes) return text;
  // Step back over at most three continuation bytes so the cut lands before a lead byte;
  // text that is not UTF-8 there is cut where asked.
  size_t end = maxBytes;
  for (int steps = 0; steps < 3 && end > 0 && (static_cast<uint8_t>(text[end]) & 0xC0) == 0x80; ++steps) --end;
  if ((static_cast<uint8_t>(text[end]) & 0xC0) == 0x80) end = maxBytes;
  return text.substr(0, end);
}

void WriteCutString(ByteWriter& writer, std::string_view text, size_t maxBytes) {
  writer.PutString(CutUtf8(text, maxBytes));
}

bool WriteWholeString(ByteWriter& writer, std::string_view text) {
  if (text.size() > 0xFFFF) return false;
  writer.PutString(text);
  return true;
}

}  // namespace qor::client
