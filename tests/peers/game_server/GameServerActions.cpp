#include "tests/peers/game_server/GameServerActions.h"

#include <cmath>

#include "tests/peers/game_server/GameServerWire.h"

namespace qor::test::wire {

std::vector<uint8_t> BuildPlayAnimation(uint16_t player, const std::string& animation, uint8_t flag) {
  return Bytes().U8(28).U16(player).Str(animation).U8(flag).data;
}

std::vector<uint8_t> BuildFightStart(uint16_t player) { return Bytes().U8(34).U16(player).data; }

std::vector<uint8_t> BuildMeleeAction(uint16_t attacker, uint8_t action, float value, uint16_t target) {
  return Bytes().U8(38).U16(attacker).U8(action).F32(value).U16(target).data;
}

std::vector<uint8_t> BuildShot(uint16_t shooter, const float from[3], const float to[3]) {
  return Bytes().U8(42).U16(shooter).Vec(from[0], from[1], from[2]).Vec(to[0], to[1], to[2]).data;
}

std::vector<std::vector<uint8_t>> ActionScript::Step(double t, const float position[3], float heading) {
  std::vector<std::vector<uint8_t>> messages;
  if (every_ <= 0) return messages;
  while ((done_ + 1) * every_ <= t) {
    if (++done_ % 2 == 1) {
      const float from[3] = {position[0], position[1], position[2] + 1.4f};
      const float to[3] = {position[0] - 10 * std::sin(heading), position[1] + 10 * std::cos(heading), position[2]};
      messages.push_back(BuildShot(player_, from, to));
    } else {
      messages.push_back(BuildPlayAnimation(player_, "wave", 0));
    }
  }
  return messages;
}

}  // namespace qor::test::wire
