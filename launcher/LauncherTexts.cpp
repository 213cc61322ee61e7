#include "launcher/LauncherTexts.h"

#include <iterator>

namespace qor::launcher {
namespace {

constexpr TextRow kRows[] = {
#include "resources/texts/LauncherTexts.inc"
};
static_assert(std::size(kRows) == LauncherText::kCount);

}  // namespace

TextTable LauncherTextTable() { return kRows; }

}  // namespace qor::launcher
