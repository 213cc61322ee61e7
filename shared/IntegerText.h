#pragma once
// Numbers in text from outside: settings values, addresses typed by the player, script targets.

#include <cstdint>
#include <string_view>

namespace qor {

// Decimal text read the way the C library's strtol reads it in base 10: blanks (space, \t to \r) first, an
// optional sign, then digits up to the first non-digit; no digits gives 0. A value outside [low, high] gives the
// nearer bound, so each caller states the range of the long it reads as (low <= high).
int64_t ParseLeadingInteger(std::string_view text, int64_t low, int64_t high);

}  // namespace qor
