#include <gtest/gtest.h>

#include <string>

#include "shared/AsciiText.h"

namespace qor {
namespace {

TEST(TextCoding, AsciiLowerTouchesOnlyAToZ) {
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const char expected = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : ch;
    EXPECT_EQ(AsciiLower(ch), expected) << c;
  }
  EXPECT_EQ(AsciiLower("QOR_Client.DLL \xC3\x84rger @[`{"), "qor_client.dll \xC3\x84rger @[`{");
}

}  // namespace
}  // namespace qor
