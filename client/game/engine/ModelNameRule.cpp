#include "client/game/engine/ModelNameRule.h"

#include <algorithm>

#include "shared/AsciiText.h"
#include "shared/PathText.h"

namespace qor::client {

bool IsModelName(std::string_view name) {
  if (name.empty() || name.size() > 64 || name.front() == '/' || name.back() == '/') return false;
  char previous = 0;
  for (const char c : name) {
    if (!IsAsciiLetterOrDigit(c) && c != '_' && c != '/') return false;
    if (c == '/' && previous == '/') return false;
    previous = c;
  }
  // Each element becomes a folder or file of a game path ("nul" gives ".../nul.sds", which Windows opens as NUL).
  for (size_t start = 0; start <= name.size();) {
    const size_t end = std::min(name.find('/', start), name.size());
    if (IsDeviceName(name.substr(start, end - start))) return false;
    start = end + 1;
  }
  return true;
}

}  // namespace qor::client
