#include <gtest/gtest.h>

#include <string>

#include "shared/TextLookup.h"

namespace qor {
namespace {

// en, ru, de, es, fr, pt, uk, pl, cs, it, tr
constexpr TextRow kRows[] = {
    {0, {"Play", "Играть", "Spielen", "", nullptr, "Jogar", "Грати", "Graj", "Hrát", "Gioca", "Oyna"}},
    {1, {"{} of {}", "{} из {}", "{} von {}", "", "", "", "", "", "", "", "{} {"}},
};

TextTable TestTable() { return kRows; }
constexpr ProgramTr<TestTable> Tr{};
constexpr ProgramTrFormat<TestTable> TrFormat{};

class TextLookupTest : public testing::Test {
 protected:
  void TearDown() override { SetLanguage("en"); }
};

TEST_F(TextLookupTest, LanguageCodes) {
  const std::pair<const char*, int> cases[] = {{"uk", 6}, {"ua", 0},  {"en", 0}, {"", 0},  {"de-DE", 0},
                                               {"DE", 0}, {"tr", 10}, {"ru", 1}, {"cs", 8}};
  for (const auto& [code, index] : cases) {
    SetLanguage(code);
    EXPECT_EQ(CurrentLanguage(), index) << code;
  }
  SetLanguage("cs");
  EXPECT_STREQ(CurrentLanguageName(), "Čeština");
  EXPECT_STREQ(LanguageList()[6].code, "uk");
  EXPECT_STREQ(LanguageList()[6].nativeName, "Українська");
}

TEST_F(TextLookupTest, EmptyOrAbsentEntriesFallBackToEnglish) {
  SetLanguage("de");
  EXPECT_STREQ(Tr(0), "Spielen");
  SetLanguage("ru");  // switching changes the next lookup at once
  EXPECT_STREQ(Tr(0), "Играть");
  SetLanguage("es");
  EXPECT_STREQ(Tr(0), "Play");
  SetLanguage("fr");
  EXPECT_STREQ(Tr(0), "Play");
  SetLanguage("xx");
  EXPECT_STREQ(Tr(0), "Play");
}

TEST_F(TextLookupTest, FormattingAndBrokenPlaceholders) {
  SetLanguage("ru");
  EXPECT_EQ(TrFormat(1, "1.3", "10.0"), "1.3 из 10.0");
  SetLanguage("tr");
  EXPECT_EQ(TrFormat(1, "1.3", "10.0"), "{} {");  // never throws out of a draw call
  SetLanguage("en");
  EXPECT_EQ(TrFormat(1, "a"), "{} of {}");  // too few arguments
  EXPECT_EQ(TrFormat(1, 3, 4.5), "3 of 4.5");
}

}  // namespace
}  // namespace qor
