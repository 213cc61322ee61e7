#pragma once

#include <cstdint>
#include <string>

namespace qor {

// The value of one hexadecimal digit of either case, -1 for any other character.
constexpr int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

enum class HexCase { Lower, Upper };

// The digit of a value from 0 to 15.
constexpr char HexDigitChar(unsigned value, HexCase letters) {
  return (letters == HexCase::Lower ? "0123456789abcdef" : "0123456789ABCDEF")[value & 15];
}

// Two digits, the high one first.
inline void AppendHexByte(std::string& out, uint8_t byte, HexCase letters) {
  out.push_back(HexDigitChar(byte >> 4, letters));
  out.push_back(HexDigitChar(byte & 15, letters));
}

}  // namespace qor
