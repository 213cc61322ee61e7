#include <gtest/gtest.h>

#include "shared/ModuleDirectory.h"
#include "shared/PathText.h"

namespace qor {
namespace {

TEST(ModuleDirectory, ReturnsTheFolderOfTheWholePathHoweverSmallTheFirstBuffer) {
  const std::wstring full = GetModuleFilePath(nullptr);
  ASSERT_FALSE(full.empty());
  EXPECT_TRUE(full.ends_with(L"qor_shared_tests.exe"));
  for (size_t capacity : {1, 8, 20}) EXPECT_EQ(GetModuleFilePath(nullptr, capacity), full) << capacity;
  EXPECT_EQ(GetModuleDirectory(nullptr), ParentFolder(full));
  EXPECT_FALSE(GetModuleDirectory(nullptr).empty());
}

}  // namespace
}  // namespace qor
