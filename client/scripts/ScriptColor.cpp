#include "client/scripts/ScriptColor.h"

#include <limits>

#include "client/scripts/LuaBinding.h"
#include "shared/AsciiText.h"
#include "shared/HexDigit.h"

namespace qor::client {

uint32_t ColorFromNumber(double number) {
  const int64_t whole =
      TruncateClamped(number, std::numeric_limits<int64_t>::min(), std::numeric_limits<int64_t>::max());
  return static_cast<uint32_t>(static_cast<uint64_t>(whole) & 0xFFFFFF);
}

uint32_t ColorFromText(std::string_view text) {
  if (!text.empty() && text.front() == '#') text.remove_prefix(1);
  size_t at = 0;
  while (at < text.size() && IsAsciiBlank(text[at])) ++at;
  bool negative = false;
  if (at < text.size() && (text[at] == '+' || text[at] == '-')) negative = text[at++] == '-';
  // "0x" counts as a prefix only before a digit; "0xg" reads as 0.
  if (at + 2 < text.size() && text[at] == '0' && (text[at + 1] == 'x' || text[at + 1] == 'X') &&
      HexDigit(text[at + 2]) >= 0) {
    at += 2;
  }
  uint64_t value = 0;
  bool overflow = false;
  for (; at < text.size() && HexDigit(text[at]) >= 0; ++at) {
    value = value * 16 + static_cast<uint64_t>(HexDigit(text[at]));
    if (value > 0xFFFFFFFFu) {
      overflow = true;
      value = 0xFFFFFFFFu;
    }
  }
  uint32_t result = overflow ? 0xFFFFFFFFu : static_cast<uint32_t>(value);
  if (negative && !overflow) result = 0u - result;
  return result & 0xFFFFFF;
}

}  // namespace qor::client
