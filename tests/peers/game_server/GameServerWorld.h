#pragma once
// The server's messages that place objects and map icons, as the server writes them.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace qor::test::wire {

using Quaternion = std::array<float, 4>;  // x, y, z, w

std::vector<uint8_t> BuildObjectSpawn(uint16_t object, const std::string& model, float x, float y, float z,
                                      const Quaternion& rotation);
std::vector<uint8_t> BuildObjectMove(uint16_t object, float x, float y, float z, const Quaternion& rotation);
std::vector<uint8_t> BuildObjectDespawn(uint16_t object);
// kind 0 fixed position, 1 on a player, 2 on a vehicle.
std::vector<uint8_t> BuildBlipSet(uint16_t blip, float x, float y, float z, uint8_t icon, uint8_t style, uint8_t kind,
                                  int32_t target);
std::vector<uint8_t> BuildBlipRemove(uint16_t blip);

}  // namespace qor::test::wire
