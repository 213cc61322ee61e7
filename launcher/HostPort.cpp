#include "launcher/HostPort.h"

#include "shared/IntegerText.h"
#include "shared/PathText.h"

namespace qor::launcher {

int64_t ParseDecimal(std::string_view text) {
  constexpr int64_t kLimit = int64_t{1} << 40;
  return ParseLeadingInteger(text, -kLimit, kLimit);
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
