#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "client/runtime/overlay/ChatHistory.h"

namespace qor::client {
namespace {

TEST(ChatHistory, TheHundredAndFirstLinePushesOutTheOldest) {
  ChatHistory chat;
  for (int i = 1; i <= 101; ++i) chat.Push("line " + std::to_string(i), 0xFFFFFF, i);
  ASSERT_EQ(chat.lines().size(), 100u);
  EXPECT_EQ(chat.lines().front().text, "line 2");
  const std::vector<const ChatLine*> shown = chat.Shown();
  ASSERT_EQ(shown.size(), 10u);
  EXPECT_EQ(shown.front()->text, "line 92");
  EXPECT_EQ(shown.back()->text, "line 101");
}

TEST(ChatHistory, ShowsFewerLinesWhenFewerAreHeld) {
  ChatHistory chat;
  chat.Push("a", 1, 0);
  chat.Push("b", 2, 0);
  ASSERT_EQ(chat.Shown().size(), 2u);
  EXPECT_EQ(chat.Shown()[0]->colour, 1u);
}

TEST(ChatHistory, LinesStayFifteenSecondsFadeForTwoAndShowAgainWhenOpen) {
  ChatHistory chat;
  chat.Push("hello", 0xFFFFFF, 100);
  const ChatLine& line = chat.lines().back();
  const std::vector<std::pair<double, double>> table = {{100, 1}, {115, 1}, {115.5, 0.75}, {116, 0.5}, {117, 0}};
  for (const auto& [now, alpha] : table) EXPECT_NEAR(chat.LineAlpha(line, now, false), alpha, 1e-9) << now;
  EXPECT_TRUE(chat.Visible(116.99, false));
  EXPECT_FALSE(chat.Visible(117, false));
  EXPECT_TRUE(chat.Visible(500, true));
  EXPECT_EQ(chat.LineAlpha(line, 500, true), 1.0);
  EXPECT_FALSE(ChatHistory().Visible(0, false)) << "nothing held, nothing drawn";
}

TEST(ConsoleFilter, ColoursFollowTheLineAndTheFilterIsCaseSensitive) {
  struct Case {
    const char* line;
    ConsoleLineKind kind;
    bool passesScript;
  };
  const std::vector<Case> table = {
      {"12:00:00.000 [script:demo] hello", ConsoleLineKind::Script, true},
      {"12:00:00.000 [script:demo] error in tick: boom", ConsoleLineKind::Error, true},
      {"12:00:00.000 [crash] access violation", ConsoleLineKind::Error, false},
      {"12:00:00.000 [client] Error with a capital", ConsoleLineKind::Plain, false},
      {"12:00:00.000 [scripts] started", ConsoleLineKind::Script, true},
      {"12:00:00.000 [client] joined", ConsoleLineKind::Plain, false},
      {"12:00:00.000 [client] SCRIPT in capitals", ConsoleLineKind::Plain, false},
  };
  for (const Case& c : table) {
    EXPECT_EQ(ClassifyConsoleLine(c.line), c.kind) << c.line;
    EXPECT_EQ(PassesConsoleFilter(c.line, "script"), c.passesScript) << c.line;
    EXPECT_TRUE(PassesConsoleFilter(c.line, "")) << c.line;
  }
}

}  // namespace
}  // namespace qor::client
