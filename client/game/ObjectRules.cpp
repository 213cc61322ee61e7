#include "client/game/ObjectRules.h"

#include <cmath>
#include <string_view>

namespace qor::client {
namespace {

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

}  // namespace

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
