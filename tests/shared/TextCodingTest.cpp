#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "shared/AsciiText.h"
#include "shared/HexDigit.h"
#include "shared/Utf.h"

namespace qor {
namespace {

TEST(TextCoding, HexDigitsBothWays) {
  const std::string digits = "0123456789abcdefABCDEF";
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const size_t at = digits.find(ch);
    const int expected = at == std::string::npos ? -1 : static_cast<int>(at < 16 ? at : at - 6);
    EXPECT_EQ(HexDigit(ch), expected) << c;
  }
  const struct {
    uint8_t byte;
    const char* lower;
    const char* upper;
  } cases[] = {{0x00, "00", "00"}, {0x0F, "0f", "0F"}, {0xA5, "a5", "A5"}, {0x5A, "5a", "5A"}, {0xFF, "ff", "FF"}};
  for (const auto& c : cases) {
    std::string lower = "%", upper = "%";
    AppendHexByte(lower, c.byte, HexCase::Lower);
    AppendHexByte(upper, c.byte, HexCase::Upper);
    EXPECT_EQ(lower, std::string("%") + c.lower);
    EXPECT_EQ(upper, std::string("%") + c.upper);
  }
  for (int byte = 0; byte < 256; ++byte) {
    for (const HexCase letters : {HexCase::Lower, HexCase::Upper}) {
      std::string text;
      AppendHexByte(text, static_cast<uint8_t>(byte), letters);
      EXPECT_EQ(HexDigit(text[0]) * 16 + HexDigit(text[1]), byte) << text;
    }
  }
}

TEST(TextCoding, Utf8OfACodePoint) {
  const struct {
    char32_t codePoint;
    const char* bytes;
  } cases[] = {
      {U'\0', "\0"},
      {0x7F, "\x7F"},
      {0x80, "\xC2\x80"},
      {0xE9, "\xC3\xA9"},
      {0x7FF, "\xDF\xBF"},
      {0x800, "\xE0\xA0\x80"},
      {0x20AC, "\xE2\x82\xAC"},
      {0xFFFD, "\xEF\xBF\xBD"},
      {0xFFFF, "\xEF\xBF\xBF"},
      {0x10000, "\xF0\x90\x80\x80"},
      {0x1F600, "\xF0\x9F\x98\x80"},
      {0x10FFFF, "\xF4\x8F\xBF\xBF"},
  };
  for (const auto& c : cases) {
    std::string out = "a";
    AppendUtf8(out, c.codePoint);
    const std::string expected = std::string("a") + std::string(c.bytes, c.codePoint == 0 ? 1 : strlen(c.bytes));
    EXPECT_EQ(out, expected) << std::hex << static_cast<uint32_t>(c.codePoint);
  }
}

TEST(TextCoding, AsciiLowerTouchesOnlyAToZ) {
  for (int c = 0; c < 256; ++c) {
    const char ch = static_cast<char>(c);
    const char expected = c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : ch;
    EXPECT_EQ(AsciiLower(ch), expected) << c;
  }
  EXPECT_EQ(AsciiLower("QOR_Client.DLL \xC3\x84rger @[`{"), "qor_client.dll \xC3\x84rger @[`{");
}

TEST(TextCoding, AsciiLettersAndDigitsAreTheSixtyTwo) {
  // The neighbours of each range and every byte above 0x7F (a negative char) are out.
  int count = 0;
  for (int c = 0; c < 256; ++c) count += IsAsciiLetterOrDigit(static_cast<char>(c)) ? 1 : 0;
  EXPECT_EQ(count, 62);
  for (const char c : std::string_view("09AZaz")) EXPECT_TRUE(IsAsciiLetterOrDigit(c)) << c;
  for (const char c : std::string_view("/:@[`{_.-\xC3\xFF")) EXPECT_FALSE(IsAsciiLetterOrDigit(c)) << c;
}

}  // namespace
}  // namespace qor
