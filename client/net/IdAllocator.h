#pragma once
// Script label and map-icon ids: the next id that is neither 0 nor in use.

#include <cstdint>

namespace qor::client {

// Moves `next` past used ids, wrapping from 65535 to 0, which is skipped. Looks at each id at most
// once, so a full map gives 0 (no id) instead of searching for ever.
template <typename Map>
uint16_t AllocateId(const Map& used, uint16_t& next) {
  for (uint32_t tries = 0; tries < 0x10000; ++tries) {
    const uint16_t id = next++;
    if (id != 0 && used.find(id) == used.end()) {
      next = static_cast<uint16_t>(id + 1);
      return id;
    }
  }
  return 0;
}

}  // namespace qor::client
