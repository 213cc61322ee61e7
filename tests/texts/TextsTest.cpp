#include <gtest/gtest.h>

#include <string>

#include "client/runtime/ClientTexts.h"
#include "launcher/LauncherTexts.h"

namespace qor {
namespace {

class TextsTest : public testing::Test {
 protected:
  void TearDown() override { SetLanguage("en"); }
};

TEST_F(TextsTest, ExactRejectionReasonsAreShownInEveryLanguage) {
  const int rows[] = {13, 14, 16, 17, 19, 20};
  const TextTable table = client::ClientTextTable();
  for (const Language& language : LanguageList()) {
    SetLanguage(language.code);
    for (int row : rows) {
      EXPECT_STREQ(client::LocalizeRejectReason(table[static_cast<size_t>(row)].texts[0]).c_str(),
                   LookupText(table, row, CurrentLanguage()))
          << language.code << " row " << row;
    }
  }
}

TEST_F(TextsTest, RejectionReasons) {
  struct Case {
    const char* language;
    std::string reason;
    std::string shown;
  };
  const Case cases[] = {
      {"de", "server is full", "der Server ist voll"},
      {"de", "Server is full", "Server is full"},
      {"de", "server is full ", "server is full "},
      {"de", "you are banned", "du bist gesperrt"},
      {"de", "you are banned: cheating", "du bist gesperrt: cheating"},
      {"de", "you are banned: ", "you are banned: "},
      {"fr", "this server is for Mafia II Classic", "ce serveur est pour Mafia II Classic"},
      {"tr", "this server is for Mafia II Definitive Edition", "bu sunucu Mafia II Definitive Edition için"},
      {"fr", "this server is for Mafia II ", "this server is for Mafia II "},
      {"ru", "you are banned: {} {:x} {", "вы забанены: {} {:x} {"},   // the detail is never a format
      {"de", "Connecting to the server", "Connecting to the server"},  // a status text, not a reason
      {"de", "the moon is full", "the moon is full"},
      {"de", "", ""},
      {"xx", "server is full", "server is full"},
      {"en", "you are banned: spam", "you are banned: spam"},
  };
  for (const Case& c : cases) {
    SetLanguage(c.language);
    EXPECT_EQ(client::LocalizeRejectReason(c.reason), c.shown) << c.language << " " << c.reason;
  }
}

TEST_F(TextsTest, UnknownLanguageGivesEnglish) {
  SetLanguage("tr");
  EXPECT_STREQ(launcher::Tr(launcher::LauncherText::kYouPlayAs), "Oyuncu adın");
  EXPECT_STREQ(client::Tr(client::ClientText::kRejectFull), "sunucu dolu");
  SetLanguage("de-DE");
  EXPECT_STREQ(launcher::Tr(launcher::LauncherText::kYouPlayAs), "You play as");
  EXPECT_STREQ(client::Tr(client::ClientText::kRejectFull), "server is full");
}

TEST_F(TextsTest, FormattedRows) {
  EXPECT_EQ(launcher::TrFormat(launcher::LauncherText::kMegabytesProgress, 1.26, 10.0), "1.3 of 10.0 MB");
  EXPECT_EQ(launcher::TrFormat(launcher::LauncherText::kVersionAndProtocol, "v1.4.2", 35),
            "v1.4.2  \u00B7  protocol v35");
  SetLanguage("de");
  EXPECT_EQ(launcher::TrFormat(launcher::LauncherText::kConnectingTo, "example.org", 27015),
            "Verbinde mit example.org:27015");
  SetLanguage("ru");
  EXPECT_EQ(client::TrFormat(client::ClientText::kResourceProgress, 3, 7, "1.5 MB", "12.0 MB"),
            "3 из 7  \u00B7  1.5 MB из 12.0 MB");
}

TEST_F(TextsTest, EachProgramReadsItsOwnTable) {
  EXPECT_STREQ(client::Tr(0), "Connecting to the server");
  EXPECT_STREQ(launcher::Tr(0), "Servers");
}

}  // namespace
}  // namespace qor
