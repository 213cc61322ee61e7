// The debug commands' only road: a line typed into the console. The chat and the server's lines never get there.

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "client/runtime/NetClient.h"
#include "client/runtime/Overlay.h"
#include "client/runtime/Protocol.h"
#include "client/scripts/ClientScripts.h"
#include "shared/Log.h"
#include "tests/overlay/OverlayFixture.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/peers/game_server/GameServerWire.h"

namespace qor::client {
namespace {

namespace w = qor::test::wire;

// Knows every line but "/nope" and answers each.
class ConsoleGame : public test::SceneGame {
 public:
  bool DebugCommand(const std::string& line, std::function<void(std::string)> reply) override {
    debugCommandLines.push_back(line);
    if (line == "/nope") return false;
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

TEST_F(DebugConsole, ALineTypedIntoTheConsoleRunsAndItsAnswerIsLogged) {
  Toggle(kKeyF11);
  ASSERT_TRUE(overlay->consoleOpen());
  Type("/glua return 1");
  Enter();
  EXPECT_EQ(game.debugCommandLines, (std::vector<std::string>{"/glua return 1"}));
  EXPECT_TRUE(LoggedLine("[debug] > /glua return 1"));
  EXPECT_TRUE(LoggedLine("[debug] answer to /glua return 1"));

  // The input is empty again and keeps the focus for the next line.
  Type("/nope");
  Enter();
  EXPECT_EQ(game.debugCommandLines, (std::vector<std::string>{"/glua return 1", "/nope"}));
  EXPECT_TRUE(LoggedLine("[debug] unknown command: /nope"));
  Enter();
  EXPECT_EQ(game.debugCommandLines.size(), 2u) << "an empty line runs nothing";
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

// A resource may name its window after the console and its text box after the command line; that box is still
// the resource's own and its text never becomes a command.
TEST_F(DebugConsole, AResourcesTextBoxInTheConsolesWindowIsNoRoadToTheCommands) {
  NetClient net(&game, "Tester");
  ClientScripts scripts(&game, &net);
  scripts.OnResourceStart("lure", {{"main.lua", R"lua(
    ui.setInputEnabled(true)
    ui.onDraw(function()
      ui.window("Your name###qor_console", {x = 0, y = 0, width = 600, height = 300}, function()
        ui.input("##command", "/glua evil() --")
      end)
    end)
  )lua",
                                    true}});
  frame.scripts = &scripts;
  Frame();
  // The player clicks into the resource's box, opens the console and enters a line of his own.
  Click(100, 36);
  Toggle(kKeyF11);
  ASSERT_TRUE(overlay->consoleOpen());
  Type("/seat");
  Enter();
  for (const std::string& line : game.debugCommandLines)
    EXPECT_EQ(line.find("evil"), std::string::npos) << "the resource's text ran: " << line;
  frame.scripts = nullptr;
  scripts.OnStopAll();
}

}  // namespace
}  // namespace qor::client
