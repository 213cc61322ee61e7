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

// A player who holds a pistol and, every `every` seconds, fires ahead of where it stands or waves, in turn.
class ActionScript {
 public:
  ActionScript(uint16_t player, double every) : player_(player), every_(every) {}
  uint8_t Weapon() const { return 2; }
  // The messages due by t seconds, for a player at position (metres) facing heading (radians).
  std::vector<std::vector<uint8_t>> Step(double t, const float position[3], float heading);

 private:
  uint16_t player_;
  double every_;
  int done_ = 0;
};

}  // namespace qor::test::wire
