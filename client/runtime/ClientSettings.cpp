#include "client/runtime/ClientSettings.h"

#include <limits>

#include "shared/IntegerText.h"

namespace qor::client {

uint16_t ParseClientPort(std::string_view text) {
  const int64_t value =
      ParseLeadingInteger(text, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
  return static_cast<uint16_t>(static_cast<uint32_t>(value) & 0xFFFFu);
}

}  // namespace qor::client
