#include <gtest/gtest.h>

#include "shared/NarrowPath.h"

namespace qor {
namespace {

// Listed paths come from servers: whatever their bytes, the path rules get a wide form to check.
TEST(NarrowPath, ListedPathsHaveAWideForm) {
  const std::pair<const char*, const wchar_t*> cases[] = {
      {"maps/caf\xC3\xA9.txt", L"maps/caf\u00E9.txt"},
      {"\xF0\x9F\x98\x80", L"\U0001F600"},
      {"maps/su\xA9..\\b", L"maps/su\uFFFD..\\b"},
      {"a\xC3", L"a\uFFFD"},  // cut off
  };
  for (const auto& [utf8, wide] : cases) {
    std::wstring converted;
    ASSERT_NO_THROW(converted = WideFromPath(PathFromUtf8(utf8))) << utf8;
    EXPECT_EQ(converted, wide) << utf8;
  }
}

}  // namespace
}  // namespace qor
