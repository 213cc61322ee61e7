#include <windows.h>

#include "launcher/PackPaths.h"

namespace qor::launcher {

std::wstring UpperCaseWide(std::wstring_view text) {
  std::wstring upper(text);
  // Invariant and not linguistic, as the file system compares names: "i" stays "I" under a Turkish user.
  if (!upper.empty()) {
    LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, text.data(), static_cast<int>(text.size()), upper.data(),
                  static_cast<int>(upper.size()), nullptr, nullptr, 0);
  }
  return upper;
}

}  // namespace qor::launcher
