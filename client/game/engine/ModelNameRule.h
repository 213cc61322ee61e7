#pragma once
// Model names that come from the server end up inside game package paths: only names that stay a name there.

#include <string_view>

namespace qor::client {

// 1 to 64 bytes of A-Z, a-z, 0-9, '_' and '/', no '/' first, last or twice in a row (so no '.' and no ".."),
// and no element between the slashes that is a device name (con, NUL, Com1...).
bool IsModelName(std::string_view name);

}  // namespace qor::client
