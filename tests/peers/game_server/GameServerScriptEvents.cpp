#include "tests/peers/game_server/GameServerScriptEvents.h"

#include <cstdio>
#include <cstring>

#include "tests/peers/game_server/GameServerWire.h"

namespace qor::test::wire {
namespace {

constexpr int kDeepest = 16;

bool DescribeValue(Reader& r, int depth, std::string& out) {
  if (depth >= kDeepest) return false;
  switch (r.Int(1)) {
    case 0:
      out += "nil";
      return r.ok;
    case 1:
      out += "false";
      return r.ok;
    case 2:
      out += "true";
      return r.ok;
    case 3: {
      const uint64_t bits = r.Int(8);
      double number = 0;
      std::memcpy(&number, &bits, sizeof number);
      char text[32];
      std::snprintf(text, sizeof text, "%.9g", number);
      out += text;
      return r.ok;
    }
    case 4:
      out += "\"" + r.Str() + "\"";
      return r.ok;
    case 5: {
      const uint64_t count = r.Int(2);
      out += "{";
      for (uint64_t i = 0; i < count && r.ok; ++i) {
        if (i > 0) out += ", ";
        if (!DescribeValue(r, depth + 1, out)) return false;
        out += " = ";
        if (!DescribeValue(r, depth + 1, out)) return false;
      }
      out += "}";
      return r.ok;
    }
    default:
      return false;
  }
}

}  // namespace

std::optional<std::string> DescribeScriptEvent(const std::vector<uint8_t>& message) {
  Reader r(message);
  if (r.Int(1) != 64) return std::nullopt;
  const std::string resource = r.Str();
  const std::string event = r.Str();
  const uint64_t count = r.Int(1);
  std::string out = "'" + event + "' from " + resource + ":";
  for (uint64_t i = 0; i < count && r.ok; ++i) {
    out += i == 0 ? " " : ", ";
    if (!DescribeValue(r, 0, out)) return std::nullopt;
  }
  if (!r.Done()) return std::nullopt;
  return out;
}

}  // namespace qor::test::wire
