#pragma once
// Decisions of the Chromium runtime that need no connection.

#include <cstddef>
#include <string>
#include <string_view>

#include "include/internal/cef_types.h"

namespace cef_chromium {

// Whether Chromium's request interception pauses the document request of a navigation to this URL; other
// navigations (about:, data:, chrome:, javascript:, blob: ...) never reach it, so the runtime asks the client
// about them itself.
bool InterceptedNavigation(std::string_view url);

// How a response body reaches Chromium: inside the DevTools message, through the runtime's loopback server,
// or not at all (too large for one message while the server cannot be used).
enum class BodyRoute { Inline, Stream, Fail };
BodyRoute RouteBody(size_t bytes, bool streamAvailable);

// The framework's code for the error text Chromium gives a navigation that did not commit ("net::ERR_ABORTED").
cef_errorcode_t LoadErrorCode(std::string_view errorText);

// "scheme://host[:port]" of a URL with an authority; empty for others.
std::string OriginOf(std::string_view url);

}  // namespace cef_chromium
