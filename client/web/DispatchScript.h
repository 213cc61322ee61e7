#pragma once

#include <string>

namespace qor::client {

// "window.qor && window.qor._dispatch(<event>,<json>);" with both as JSON string literals made by the JSON
// library (never by pasting raw text). Throws the library's error for text that is not valid UTF-8.
std::string BuildDispatchScript(const std::string& event, const std::string& json);

}  // namespace qor::client
