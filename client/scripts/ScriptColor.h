#pragma once
// The colour rule of labels: a script's number or text to 0xRRGGBB.

#include <cstdint>
#include <string_view>

namespace qor::client {

// Truncated toward zero into 64 bits (NaN 0, out of range saturated), then the low 24 bits.
uint32_t ColorFromNumber(double number);
// One leading '#' dropped, then hexadecimal as Windows' strtoul reads it into a 32-bit unsigned
// long (blanks, a sign and "0x" allowed, overflow gives 0xFFFFFFFF), then the low 24 bits.
uint32_t ColorFromText(std::string_view text);

}  // namespace qor::client
