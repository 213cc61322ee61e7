#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "shared/IntegerText.h"

namespace qor {
namespace {

constexpr int64_t kInt32Min = std::numeric_limits<int32_t>::min();
constexpr int64_t kInt32Max = std::numeric_limits<int32_t>::max();
constexpr int64_t kInt64Min = std::numeric_limits<int64_t>::min();
constexpr int64_t kInt64Max = std::numeric_limits<int64_t>::max();

// Texts where a hand-written reader tends to part from strtol: blanks, signs, stray bytes, overflow.
const char* const kTexts[] = {
    "",
    "0",
    "42",
    "007",
    " \t\n\v\f\r-12",
    "+7",
    "-0",
    "- 5",
    "+-5",
    "+",
    "-",
    "x1",
    "12ab",
    " 1 2",
    "0x1A",
    "1e5",
    "\xC2\xA0-5",  // a no-break space is no blank
    "\xD9\xA3",    // nor is another script's digit a digit
    "2147483647",
    "2147483648",
    "-2147483648",
    "-2147483649",
    "4294967297",
    "9223372036854775807",
    "9223372036854775808",
    "-9223372036854775808",
    "-9223372036854775809",
    "18446744073709551696",
    "99999999999999999999999999999999999999",
    "-99999999999999999999999999999999999999",
};

// The C library is the reference, with the width of its own long.
TEST(IntegerText, ReadsAsStrtolDoesInTheRangeOfItsLong) {
  for (const char* text : kTexts) {
    const long expected = std::strtol(text, nullptr, 10);
    EXPECT_EQ(ParseLeadingInteger(text, std::numeric_limits<long>::min(), std::numeric_limits<long>::max()), expected)
        << '"' << text << '"';
  }
}

TEST(IntegerText, SaturatesAtTheCallersBounds) {
  const struct {
    const char* text;
    int64_t low;
    int64_t high;
    int64_t value;
  } cases[] = {
      {"2147483648", kInt32Min, kInt32Max, kInt32Max},
      {"-2147483649", kInt32Min, kInt32Max, kInt32Min},
      {"-2147483648", kInt32Min, kInt32Max, kInt32Min},
      {"99999999999999999999", kInt64Min, kInt64Max, kInt64Max},
      {"-99999999999999999999", kInt64Min, kInt64Max, kInt64Min},
      {"1099511627777", -(int64_t{1} << 40), int64_t{1} << 40, int64_t{1} << 40},
      {"-1099511627777", -(int64_t{1} << 40), int64_t{1} << 40, -(int64_t{1} << 40)},
      {"1099511627775", -(int64_t{1} << 40), int64_t{1} << 40, 1099511627775},
      {"0", 1, 65535, 1},
      {"70000", 1, 65535, 65535},
      {"x", 1, 65535, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(ParseLeadingInteger(c.text, c.low, c.high), c.value) << c.text;
}

TEST(IntegerText, AStringViewEndsTheNumberWhereItEnds) {
  const std::string text = "12345";
  EXPECT_EQ(ParseLeadingInteger(std::string_view(text).substr(0, 3), kInt64Min, kInt64Max), 123);
  const std::string withNul = std::string("7") + '\0' + "9";
  EXPECT_EQ(ParseLeadingInteger(withNul, kInt64Min, kInt64Max), 7);
}

}  // namespace
}  // namespace qor
