#pragma once
// How a page's files are found in its resource's map and typed.

#include <optional>
#include <string>
#include <string_view>

#include "client/game/IWebLayer.h"

namespace qor::client {

// MIME type by the text after the last '.', compared exactly; "application/octet-stream" otherwise.
std::string MimeTypeForPath(std::string_view path);

// "%XX" sequences turned into their bytes; nullopt when a '%' is not followed by two hex digits.
std::optional<std::string> PercentDecode(std::string_view text);

// The file at `path`: the exact path first, then the percent-decoded one (request URLs arrive encoded).
// Null when neither is in the map.
const std::string* FindPageFile(const WebFileMap& files, const std::string& path);

}  // namespace qor::client
