#include "shared/IntegerText.h"

#include <algorithm>
#include <limits>

#include "shared/AsciiText.h"

namespace qor {

int64_t ParseLeadingInteger(std::string_view text, int64_t low, int64_t high) {
  // The magnitude stops growing just past every int64_t, so any digit count is read without overflow.
  constexpr uint64_t kCap = uint64_t{1} << 63;
  size_t i = 0;
  while (i < text.size() && IsAsciiBlank(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  uint64_t magnitude = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    const auto digit = static_cast<uint64_t>(text[i] - '0');
    magnitude = magnitude > (kCap - digit) / 10 ? kCap : magnitude * 10 + digit;
  }
  int64_t value;
  if (negative) {
    value = magnitude >= kCap ? std::numeric_limits<int64_t>::min() : -static_cast<int64_t>(magnitude);
  } else {
    value = magnitude >= kCap ? std::numeric_limits<int64_t>::max() : static_cast<int64_t>(magnitude);
  }
  return std::clamp(value, low, high);
}

}  // namespace qor
