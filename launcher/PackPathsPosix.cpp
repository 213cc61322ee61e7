#include <locale>
#include <stdexcept>

#include "launcher/PackPaths.h"

namespace qor::launcher {

std::wstring UpperCaseWide(std::wstring_view text) {
  // The "C" locale folds only ASCII; C.UTF-8 knows every script, as the Windows call does.
  static const std::locale locale = [] {
    try {
      return std::locale("C.UTF-8");
    } catch (const std::runtime_error&) {
      return std::locale::classic();
    }
  }();
  std::wstring upper(text);
  if (!upper.empty()) std::use_facet<std::ctype<wchar_t>>(locale).toupper(upper.data(), upper.data() + upper.size());
  return upper;
}

}  // namespace qor::launcher
