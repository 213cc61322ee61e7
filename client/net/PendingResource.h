#pragma once
// A resource whose files are still downloading.

#include <array>
#include <cstdint>
#include <set>
#include <vector>

#include "client/net/ScriptListener.h"

namespace qor::client {

struct PendingResource {
  std::vector<ScriptListener::File> files;       // manifest order, contents filled as they come
  std::vector<std::array<uint8_t, 32>> digests;  // one SHA-256 per file
  std::set<uint16_t> missing;                    // indices still to arrive
};

}  // namespace qor::client
