#include <windows.h>

#include "client/game/packs/PackMount.h"

namespace qor::client {

std::wstring ToLowerWide(std::wstring_view text) {
  std::wstring lower(text);
  // The C library's towlower folds only A to Z in the "C" locale that the game runs in.
  if (!lower.empty()) CharLowerBuffW(lower.data(), static_cast<DWORD>(lower.size()));
  return lower;
}

bool IsLetterOrDigitWide(wchar_t c) { return IsCharAlphaNumericW(c) != FALSE; }

}  // namespace qor::client
