#include "tests/peers/game_server/GameServerWorld.h"

#include "tests/peers/game_server/GameServerWire.h"

namespace qor::test::wire {
namespace {

Bytes& Rotation(Bytes& b, const Quaternion& q) { return b.F32(q[0]).F32(q[1]).F32(q[2]).F32(q[3]); }

}  // namespace

std::vector<uint8_t> BuildObjectSpawn(uint16_t object, const std::string& model, float x, float y, float z,
                                      const Quaternion& rotation) {
  Bytes b;
  b.U8(87).U16(object).Str(model).Vec(x, y, z);
  return Rotation(b, rotation).data;
}

std::vector<uint8_t> BuildObjectMove(uint16_t object, float x, float y, float z, const Quaternion& rotation) {
  Bytes b;
  b.U8(89).U16(object).Vec(x, y, z);
  return Rotation(b, rotation).data;
}

std::vector<uint8_t> BuildObjectDespawn(uint16_t object) { return Bytes().U8(88).U16(object).data; }

std::vector<uint8_t> BuildBlipSet(uint16_t blip, float x, float y, float z, uint8_t icon, uint8_t style, uint8_t kind,
                                  int32_t target) {
  return Bytes().U8(40).U16(blip).Vec(x, y, z).U8(icon).U8(style).U8(kind).I32(target).data;
}

std::vector<uint8_t> BuildBlipRemove(uint16_t blip) { return Bytes().U8(41).U16(blip).data; }

}  // namespace qor::test::wire
