#include <locale>
#include <stdexcept>

#include "client/game/packs/PackMount.h"

namespace qor::client {
namespace {

// The "C" locale classifies only ASCII; C.UTF-8 knows every script, as the Windows calls do.
const std::ctype<wchar_t>& WideCharacters() {
  static const std::locale locale = [] {
    try {
      return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  }();
  return std::use_facet<std::ctype<wchar_t>>(locale);
}

}  // namespace

std::wstring ToLowerWide(std::wstring_view text) {
  std::wstring lower(text);
  if (!lower.empty()) WideCharacters().tolower(lower.data(), lower.data() + lower.size());
  return lower;
}

bool IsLetterOrDigitWide(wchar_t c) { return WideCharacters().is(std::ctype_base::alnum, c); }

}  // namespace qor::client
