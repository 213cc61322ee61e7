#pragma once
// Case of ASCII letters only, whatever the C library's locale: names, schemes and keys compare this way.

#include <string>
#include <string_view>

namespace qor {

constexpr char AsciiLower(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

inline std::string AsciiLower(std::string_view text) {
  std::string lower(text);
  for (char& c : lower) c = AsciiLower(c);
  return lower;
}

}  // namespace qor
