#include "launcher/HostPort.h"

#include "shared/PathText.h"

namespace qor::launcher {
namespace {

bool IsCSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }

}  // namespace

int64_t ParseDecimal(std::string_view text) {
  constexpr int64_t kLimit = int64_t{1} << 40;
  size_t i = 0;
  while (i < text.size() && IsCSpace(text[i])) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > kLimit) value = kLimit;
  }
  return negative ? -value : value;
}

bool ParseHostPort(std::string_view text, std::string& host, uint16_t& port) {
  // Such a host is no name a server has, and it would reach the settings file and the pack folder's name.
  if (HasControlByte(text)) return false;
  while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
  while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
  if (text.empty()) return false;
  port = kDefaultServerPort;
  const size_t colon = text.rfind(':');
  if (colon != std::string_view::npos) {
    const int64_t number = ParseDecimal(text.substr(colon + 1));
    if (number < 1 || number > 65535) return false;
    port = static_cast<uint16_t>(number);
    text = text.substr(0, colon);
  }
  host.assign(text);
  return !host.empty();
}

}  // namespace qor::launcher
