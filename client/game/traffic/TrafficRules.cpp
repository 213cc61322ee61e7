#include "client/game/traffic/TrafficRules.h"

#include "shared/AsciiText.h"

namespace qor::client {

bool WithinTrafficRadius(const Vec3& a, const Vec3& b) {
  const float dx = a.x - b.x, dy = a.y - b.y;
  return dx * dx + dy * dy <= 122500.0f;
}

uint8_t MoveStateOfSpeed(float distance, double seconds) {
  if (!(seconds > 0.05)) return 3;
  const double speed = distance / seconds;
  if (speed < 0.4) return 3;
  if (speed >= 4.5) return 2;
  if (speed >= 2.2) return 1;
  return 0;
}

std::optional<std::string> TrafficPedModelName(std::string_view path) {
  if (path.size() < 10 || path.substr(0, 5) != "/sds/") return std::nullopt;
  return AsciiLower(path.substr(5, path.size() - 9));
}

std::vector<void*> WithoutKept(const std::vector<void*>& entities, const std::set<void*>& kept) {
  std::vector<void*> left;
  for (void* entity : entities)
    if (kept.count(entity) == 0) left.push_back(entity);
  return left;
}

}  // namespace qor::client
