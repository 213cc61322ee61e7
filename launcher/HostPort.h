#pragma once
// The one reading of a server address, "host" or "host:port", wherever one comes from: the address box,
// the favourites, the master list.

#include <cstdint>
#include <string>
#include <string_view>

#include "shared/LauncherClientContract.h"

namespace qor::launcher {

// Blanks around are dropped; an optional port from 1 to 65535 after the last colon; a control byte anywhere
// refuses the text. A refused text leaves host unchanged (port may read 27015).
bool ParseHostPort(std::string_view text, std::string& host, uint16_t& port);

// Decimal text read like strtol, but saturating far outside any port or count instead of wrapping.
int64_t ParseDecimal(std::string_view text);

}  // namespace qor::launcher
