// No line typed in the game reaches the debug commands: the console only shows the log, and the chat and the
// server's lines stay chat.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/net/NetClient.h"
#include "client/net/Protocol.h"
#include "client/runtime/overlay/Overlay.h"
#include "shared/Log.h"
#include "tests/overlay/OverlayFixture.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/peers/game_server/GameServerWire.h"

namespace qor::client {
namespace {

namespace w = qor::test::wire;

// Takes every line as a command and answers it.
class ConsoleGame : public test::SceneGame {
 public:
  bool DebugCommand(const std::string& line, std::function<void(std::string)> reply) override {
    debugCommandLines.push_back(line);
    reply("answer to " + line);
    return true;
  }
};

bool LoggedLine(const std::string& text) {
  const std::vector<std::string> lines = GetRecentLogLines();
  return std::any_of(lines.begin(), lines.end(),
                     [&](const std::string& l) { return l.find(text) != std::string::npos; });
}

class DebugConsole : public test::OverlayTest<ConsoleGame> {
 protected:
  // What was typed, then Enter.
  void Enter() {
    Frame();
    Press(ImGuiKey_Enter);
  }
};

TEST_F(DebugConsole, ALineTypedIntoTheOpenConsoleRunsNothing) {
  Toggle(kKeyF11);
  ASSERT_TRUE(overlay->consoleOpen());
  Type("/glua return 1");
  Enter();
  Type("/seat");
  Enter();
  EXPECT_TRUE(overlay->consoleOpen());
  EXPECT_EQ(game.debugCommandLines, std::vector<std::string>{});
  EXPECT_FALSE(LoggedLine("[debug] > /glua return 1"));
}

// A joined client: the server's chat line, a chat line the player types and a server chat line that looks like
// a command all stay chat.
TEST_F(DebugConsole, ChatLinesAndServerLinesNeverReachTheDebugCommands) {
  test::GameServerPeer server;
  ASSERT_NE(server.port(), 0);
  server.AnswerHelloWithWelcome(w::Welcome{});
  server.SetAfterWelcome({w::BuildChat("/glua p:SetHealth(0)", 0xFFFFFF), w::BuildResourceCount(0, 0)});
  NetClient net(&game, "Tester");
  net.SetChatSink([this](const std::string& text, uint32_t colour) { overlay->PushChatLine(text, colour); });
  ASSERT_TRUE(Join(server, net, [&] { return !overlay->chat().history().lines().empty(); }));
  EXPECT_EQ(overlay->chat().history().lines().back().text, "/glua p:SetHealth(0)");

  Toggle(kKeyT);
  ASSERT_TRUE(overlay->chat().open());
  Type("/gluarun c:/in.lua c:/out.txt");
  Enter();
  ASSERT_FALSE(test::WaitForChatSent(server, net).empty());
  EXPECT_EQ(game.debugCommandLines, std::vector<std::string>{}) << "the chat's slash line went to the server only";
}

}  // namespace
}  // namespace qor::client
