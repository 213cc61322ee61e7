#include "client/game/combat/LocalEvents.h"

#include <cmath>

namespace qor::client {
namespace {

std::optional<uint16_t> Nearest(const Vec3& local, const Vec3& forward, const std::vector<CharacterPlace>& characters,
                                float range, float minDot, float maxHeight) {
  std::optional<uint16_t> best;
  float bestDistance = range;
  for (const CharacterPlace& c : characters) {
    const float ox = c.position.x - local.x;
    const float oy = c.position.y - local.y;
    const float distance = std::sqrt(ox * ox + oy * oy);
    if (!(distance < bestDistance)) continue;
    if (!(ox * forward.x + oy * forward.y > minDot)) continue;
    if (!(std::fabs(c.position.z - local.z) < maxHeight)) continue;
    best = c.id;
    bestDistance = distance;
  }
  return best;
}

}  // namespace

uint16_t AttackerOf(uint32_t attackerGameId, const std::vector<std::pair<uint16_t, uint32_t>>& characterGameIds) {
  uint16_t attacker = 0xFFFF;
  for (const auto& [player, gameId] : characterGameIds) {
    if (gameId == attackerGameId) attacker = player;
  }
  return attacker;
}

uint16_t PickMeleeTarget(const Vec3& local, const Vec3& forward, const std::vector<CharacterPlace>& characters) {
  return Nearest(local, forward, characters, 3.0f, -0.5f, 1.5f).value_or(0xFFFF);
}

std::optional<uint16_t> PickFightTarget(const Vec3& local, const Vec3& forward,
                                        const std::vector<CharacterPlace>& characters) {
  return Nearest(local, forward, characters, 2.0f, 0.0f, INFINITY);
}

float MeleeValue(float value) { return std::isfinite(value) ? value : 1.0f; }

}  // namespace qor::client
