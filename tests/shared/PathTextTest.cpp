#include <gtest/gtest.h>

#include "shared/PathText.h"

namespace qor {
namespace {

TEST(PathText, ParentFolder) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"C:\\Games\\qor\\qor_launcher.exe", L"C:\\Games\\qor"},
      {L"C:\\Games\\qor\\\\lib.dll", L"C:\\Games\\qor"},
      {L"C:/Games/qor/lib.dll", L"C:/Games/qor"},
      {L"C:\\qor_launcher.exe", L"C:\\"},
      {L"C:qor.exe", L"C:"},
      {L"\\\\server\\share\\qor.exe", L"\\\\server\\share\\"},
      {L"qor.exe", L""},
      {L"", L""},
  };
  for (const auto& [path, parent] : cases) EXPECT_EQ(ParentFolder(path), parent);
}

}  // namespace
}  // namespace qor
