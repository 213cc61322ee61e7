#include "platform/cef/chromium/ChromiumRules.h"

#include <utility>

#include "shared/AsciiText.h"

namespace cef_chromium {
namespace {

// Bodies above this go through the loopback server when it can be used, so that one large file does not hold
// the DevTools connection (input, frames and every other page) while it is written.
constexpr size_t kInlineBodyLimit = size_t{1} << 20;
// Chromium drops the connection on a message over 100 MiB; a body in base64 grows by a third.
constexpr size_t kMessageBodyLimit = size_t{48} << 20;

std::string LowerScheme(std::string_view url) {
  size_t colon = url.find(':');
  if (colon == std::string_view::npos) return {};
  return qor::AsciiLower(url.substr(0, colon));
}

}  // namespace

bool InterceptedNavigation(std::string_view url) {
  std::string scheme = LowerScheme(url);
  return scheme == "http" || scheme == "https" || scheme == "file";
}

BodyRoute RouteBody(size_t bytes, bool streamAvailable) {
  if (bytes <= kInlineBodyLimit) return BodyRoute::Inline;
  if (streamAvailable) return BodyRoute::Stream;
  return bytes <= kMessageBodyLimit ? BodyRoute::Inline : BodyRoute::Fail;
}

std::string OriginOf(std::string_view url) {
  size_t authority = url.find("://");
  if (authority == std::string_view::npos || authority == 0) return {};
  size_t end = url.find_first_of("/?#", authority + 3);
  if (end == authority + 3) return {};
  return std::string(url.substr(0, end));
}

cef_errorcode_t LoadErrorCode(std::string_view errorText) {
  static const std::pair<std::string_view, cef_errorcode_t> kCodes[] = {
      {"net::ERR_ABORTED", ERR_ABORTED},
      {"net::ERR_FAILED", ERR_FAILED},
      {"net::ERR_NAME_NOT_RESOLVED", ERR_NAME_NOT_RESOLVED},
  };
  for (auto& [text, code] : kCodes) {
    if (text == errorText) return code;
  }
  return ERR_FAILED;
}

}  // namespace cef_chromium
