#include "client/scripts/KeyNames.h"

#include <cerrno>
#include <cstdlib>
#include <map>

#include "shared/AsciiText.h"

namespace qor::client {

int KeyNameToVirtualKey(const std::string& name) {
  // ASCII only: the C library's toupper follows the locale, and a Turkish one makes "right" no key name.
  const std::string upper = AsciiUpper(name);
  if (upper.size() == 1 && IsAsciiLetterOrDigit(upper[0])) return upper[0];
  if (upper.size() > 1 && upper[0] == 'F') {
    // Read like atoi, but a number too long for a long is out of range rather than undefined.
    errno = 0;
    const long n = std::strtol(upper.c_str() + 1, nullptr, 10);
    if (errno == 0 && n >= 1 && n <= 12) return 111 + static_cast<int>(n);
  }
  if (upper.size() == 4 && upper.starts_with("NUM") && upper[3] >= '0' && upper[3] <= '9')
    return 0x60 + (upper[3] - '0');
  static const std::map<std::string, int> kNames = {
      {"ENTER", 13},  {"SHIFT", 16},  {"DOWN", 40}, {"DELETE", 46}, {"SPACE", 32},    {"CTRL", 17},    {"LEFT", 37},
      {"HOME", 36},   {"ESCAPE", 27}, {"ALT", 18},  {"RIGHT", 39},  {"END", 35},      {"ESC", 27},     {"BACKSPACE", 8},
      {"INSERT", 45}, {"PAGEUP", 33}, {"TAB", 9},   {"UP", 38},     {"CAPSLOCK", 20}, {"PAGEDOWN", 34}};
  const auto found = kNames.find(upper);
  return found == kNames.end() ? 0 : found->second;
}

}  // namespace qor::client
