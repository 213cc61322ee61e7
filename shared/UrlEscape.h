#pragma once
// A path as a URL writes it: what a browser or server would read back as the same bytes.

#include <string>
#include <string_view>

#include "shared/AsciiText.h"
#include "shared/HexDigit.h"

namespace qor {

// Keeps ASCII letters, digits and "-._~/"; every other byte becomes %XX.
inline std::string UrlEscape(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (IsAsciiLetterOrDigit(c) || std::string_view("-._~/").find(c) != std::string_view::npos) {
      out.push_back(c);
    } else {
      out.push_back('%');
      AppendHexByte(out, static_cast<uint8_t>(c), HexCase::Upper);
    }
  }
  return out;
}

}  // namespace qor
