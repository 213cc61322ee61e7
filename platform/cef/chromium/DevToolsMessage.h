#pragma once
// Reading one DevTools message. Paint frames and screenshots carry megabytes of base64 that a JSON parser would
// read a character at a time, on the one thread that also brings the small events queued behind them.

#include <nlohmann/json.hpp>
#include <string>

namespace cef_chromium {

// Below this the parser's cost does not matter.
constexpr size_t kDevToolsLiftFrom = 64 * 1024;

// The message as the JSON parser reads it (a discarded value when it is not JSON). `text` may be taken from: the
// "data" field of a message of `liftFrom` bytes or more is moved out of it.
nlohmann::json ParseDevToolsMessage(std::string& text, size_t liftFrom = kDevToolsLiftFrom);

}  // namespace cef_chromium
