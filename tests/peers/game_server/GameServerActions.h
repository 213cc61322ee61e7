#pragma once
// What the server relays of one player's actions to the others: animations, fist fights, their moves and shots,
// written from the message tables alone.

#include <cstdint>
#include <string>
#include <vector>

namespace qor::test::wire {

std::vector<uint8_t> BuildPlayAnimation(uint16_t player, const std::string& animation, uint8_t flag);
std::vector<uint8_t> BuildFightStart(uint16_t player);
std::vector<uint8_t> BuildMeleeAction(uint16_t attacker, uint8_t action, float value, uint16_t target);
std::vector<uint8_t> BuildShot(uint16_t shooter, const float from[3], const float to[3]);

}  // namespace qor::test::wire
