#pragma once
// A client's script event (message 64: resource, event name, values) as a line of text, so that a run of the
// test game server shows what a client script answered.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qor::test::wire {

// "'event' from resource: value, value" with strings quoted and tables as {key = value}; nullopt when the message
// is no script event or does not read whole.
std::optional<std::string> DescribeScriptEvent(const std::vector<uint8_t>& message);

}  // namespace qor::test::wire
