#include "client/game/world/ObjectRules.h"

#include <cmath>
#include <string_view>

#include "shared/HexDigit.h"

namespace qor::client {

std::optional<uint64_t> ParseHexAddress(const std::string& text) {
  std::string_view digits = text;
  // "/objects" lists keys as "crash:{key}", so a pasted line works as it stands.
  if (digits.starts_with("crash:")) digits.remove_prefix(6);
  if (digits.empty() || digits.size() > 16) return std::nullopt;
  uint64_t key = 0;
  for (char c : digits) {
    const int digit = HexDigit(c);
    if (digit < 0) return std::nullopt;
    key = key << 4 | static_cast<uint64_t>(digit);
  }
  return key;
}

bool IsFinitePlace(const Vec3& position, const Quat& rotation) {
  for (float v : {position.x, position.y, position.z, rotation.x, rotation.y, rotation.z, rotation.w})
    if (!std::isfinite(v)) return false;
  return true;
}

}  // namespace qor::client
