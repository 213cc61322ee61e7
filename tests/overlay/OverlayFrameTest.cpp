// The overlay's frames in process, on a headless ImGui: keys, chat input, status banner, nameplates and labels.

#include <gtest/gtest.h>
#include <imgui.h>
#include <imgui_internal.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/net/NetClient.h"
#include "client/net/Protocol.h"
#include "client/runtime/overlay/ChatWindow.h"
#include "client/runtime/overlay/Overlay.h"
#include "client/runtime/overlay/StatusScreen.h"
#include "client/scripts/ClientScripts.h"
#include "shared/Log.h"
#include "tests/overlay/OverlayFixture.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/peers/game_server/GameServerWire.h"

namespace qor::client {
namespace {

namespace w = qor::test::wire;

using OverlayFrames = test::OverlayTest<test::SceneGame>;

TEST_F(OverlayFrames, SinglePlayerBannerStaysUntilInWorldForItsHoldThenFades) {
  game.inWorld = false;
  for (int i = 0; i < 200; ++i) Frame();
  EXPECT_FLOAT_EQ(overlay->banner().alpha(), 1.0f);
  game.inWorld = true;
  for (int i = 0; i < 14; ++i) Frame(100);
  EXPECT_FLOAT_EQ(overlay->banner().alpha(), 1.0f) << "1.4 s in the world";
  for (int i = 0; i < 8; ++i) Frame(100);
  EXPECT_FLOAT_EQ(overlay->banner().alpha(), 0.0f) << "held 1.5 s, faded in 0.6 s";
}

TEST_F(OverlayFrames, F11TogglesTheConsoleOnEachPressOnly) {
  keys.insert(kKeyF11);
  Frame();
  EXPECT_TRUE(overlay->consoleOpen());
  Frame();
  EXPECT_TRUE(overlay->consoleOpen()) << "held down is one press";
  keys.clear();
  Frame();
  keys.insert(kKeyF11);
  Frame();
  EXPECT_FALSE(overlay->consoleOpen());
}

TEST_F(OverlayFrames, TOpensTheChatOnlyForOurWindowAndNotOverTheConsole) {
  foregroundOurs = false;
  Toggle(kKeyT);
  EXPECT_FALSE(overlay->chat().open()) << "another program is in front";
  foregroundOurs = true;
  keys.insert(kKeyF11);
  Frame();
  keys.clear();
  Toggle(kKeyT);
  EXPECT_FALSE(overlay->chat().open()) << "the console has the input";
  keys.insert(kKeyF11);
  Frame();
  keys.clear();
  Toggle(kKeyT);
  EXPECT_TRUE(overlay->chat().open());
  ASSERT_FALSE(game.captures.empty());
  EXPECT_TRUE(game.captures.back()) << "the game loses the input while the chat is open";
}

// Where a window's drawing lies in the frame's draw data, back to front; -1 when it is not drawn.
int DrawOrder(const char* window) {
  const ImGuiWindow* found = ImGui::FindWindowByName(window);
  const ImDrawData* data = ImGui::GetDrawData();
  for (int i = 0; found != nullptr && data != nullptr && i < data->CmdListsCount; ++i) {
    if (data->CmdLists[i] == found->DrawList) return i;
  }
  return -1;
}

// While the status screen is up, a window that took the focus last (as a script's does) lies under it, and the
// console and the chat lie over it.
TEST_F(OverlayFrames, TheConsoleAndTheChatLieOverTheStatusScreen) {
  game.inWorld = false;
  auto frameWithAScriptWindow = [&] {
    now += 16 * kMs;
    imgui.Begin(0.016f);
    ImGui::Begin("Settings");
    ImGui::SetWindowFocus();
    ImGui::TextUnformatted("script");
    ImGui::End();
    frame.game = &game;
    overlay->Draw(frame);
    imgui.End();
  };
  keys.insert(kKeyF11);
  frameWithAScriptWindow();
  keys.clear();
  frameWithAScriptWindow();
  ASSERT_TRUE(overlay->consoleOpen());
  ASSERT_FLOAT_EQ(overlay->banner().alpha(), 1.0f);
  EXPECT_GE(DrawOrder("Settings"), 0);
  EXPECT_GT(DrawOrder(kStatusScreenWindow), DrawOrder("Settings"));
  EXPECT_GT(DrawOrder(ConsoleWindow::kWindowName), DrawOrder(kStatusScreenWindow));

  keys.insert(kKeyF11);
  frameWithAScriptWindow();
  keys = {kKeyT};
  frameWithAScriptWindow();
  keys.clear();
  frameWithAScriptWindow();
  ASSERT_TRUE(overlay->chat().open());
  EXPECT_GT(DrawOrder(kStatusScreenWindow), DrawOrder("Settings"));
  EXPECT_GT(DrawOrder(ChatWindow::kWindowName), DrawOrder(kStatusScreenWindow));
  EXPECT_EQ(DrawOrder(ConsoleWindow::kWindowName), -1);
}

// The chat window alone, with the send function the test holds.
class ChatInput : public ::testing::Test {
 protected:
  void Frame(float seconds = 0.016f) {
    imgui.Begin(seconds);
    chat.Draw(
        elsewhere, [this](const std::string& text) { sent.push_back(text); }, keys);
    imgui.End();
  }
  void Type(const char* text) {
    for (const char* c = text; *c != 0; ++c) ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(*c));
    Frame();
  }
  void Press(ImGuiKey key) {
    ImGui::GetIO().AddKeyEvent(key, true);
    Frame();
    ImGui::GetIO().AddKeyEvent(key, false);
    Frame();
  }
  // T down and up, and the frame in which the input takes the keyboard focus.
  void Open() {
    down.insert(kKeyT);
    Frame();
    down.erase(kKeyT);
    Frame();
    Frame();
  }

  test::HeadlessImGui imgui;
  std::set<int> down;
  bool ours = true;
  std::vector<std::string> openedSites;
  test::HeldKeys keys{&down, &ours, &openedSites};
  bool elsewhere = false;
  ChatWindow chat;
  std::vector<std::string> sent;
};

// Which character the opening key typed is the input path's to tell; what reaches the chat is kept, a leading
// "t" right after opening too.
TEST_F(ChatInput, WhatReachesTheChatIsKeptAndTheLineGoesOutOnEnter) {
  Open();
  ASSERT_TRUE(chat.open());
  Type("thanks %n%s");
  Press(ImGuiKey_Enter);
  EXPECT_FALSE(chat.open());
  EXPECT_EQ(sent, std::vector<std::string>{"thanks %n%s"});
}

TEST_F(ChatInput, EscapeClosesWithoutSendingAndAnEmptyLineIsNotSent) {
  Open();
  Type("draft");
  Press(ImGuiKey_Escape);
  EXPECT_FALSE(chat.open());
  Open();
  Press(ImGuiKey_Enter);
  EXPECT_FALSE(chat.open()) << "reopening empties the input";
  EXPECT_TRUE(sent.empty());
}

TEST_F(ChatInput, InputWantedElsewhereKeepsItClosed) {
  elsewhere = true;
  Open();
  EXPECT_FALSE(chat.open());
}

// The characters a draw list shows, read back from its glyph quads' texture corners in the current font.
std::string DrawnText(const ImDrawList& list) {
  std::map<std::pair<float, float>, const ImFontGlyph*> glyphs;
  const ImFont* font = ImGui::GetFont();
  for (const ImFontGlyph& g : font->Glyphs) glyphs[{g.U0, g.V0}] = &g;
  std::string text;
  const ImVector<ImDrawVert>& v = list.VtxBuffer;
  for (int i = 0; i + 3 < v.Size; ++i) {
    const auto found = glyphs.find({v[i].uv.x, v[i].uv.y});
    if (found == glyphs.end()) continue;
    const ImFontGlyph& g = *found->second;
    if (v[i + 1].uv.x != g.U1 || v[i + 2].uv.x != g.U1 || v[i + 2].uv.y != g.V1) continue;
    text.push_back(static_cast<char>(g.Codepoint));
    i += 3;
  }
  return text;
}

// Server text is drawn as it stands: a chat line full of format directives is drawn verbatim, with its shadow.
TEST_F(ChatInput, FormatDirectivesInALineAreJustText) {
  const std::string line = "%n%n%n%s%s%x 100%";
  chat.PushLine(line, 0xFF0000);
  Frame();
  ImGuiWindow* window = ImGui::FindWindowByName("##qor_chat");
  ASSERT_NE(window, nullptr);
  EXPECT_EQ(DrawnText(*window->DrawList), "%n%n%n%s%s%x100%%n%n%n%s%s%x100%") << "a blank is no glyph";
}

// The overlay with a network client that joined a server over loopback: the server's chat line arrives in the
// chat, and a line typed into the chat reaches the server.
TEST_F(OverlayFrames, TheServersChatLineAppearsAndATypedLineReachesTheServer) {
  test::GameServerPeer server;
  ASSERT_NE(server.port(), 0);
  server.AnswerHelloWithWelcome(w::Welcome{});
  server.SetAfterWelcome({w::BuildChat("Welcome %n to the server", 0x80FF80), w::BuildResourceCount(0, 0)});
  NetClient net(&game, "Tester");
  net.SetChatSink([this](const std::string& text, uint32_t colour) { overlay->PushChatLine(text, colour); });
  ASSERT_TRUE(Join(server, net, [&] { return !overlay->chat().history().lines().empty(); }));
  EXPECT_EQ(overlay->chat().history().lines().back().text, "Welcome %n to the server");
  EXPECT_EQ(overlay->chat().history().lines().back().colour, 0x80FF80u);

  Toggle(kKeyT);
  ASSERT_TRUE(overlay->chat().open());
  Type("hello server");
  Frame();
  ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, true);
  Frame();
  ImGui::GetIO().AddKeyEvent(ImGuiKey_Enter, false);
  const std::vector<test::ClientMessage> chat = test::WaitForChatSent(server, net);
  ASSERT_FALSE(chat.empty());
  for (const test::ClientMessage& m : chat) {
    ASSERT_GE(m.bytes.size(), 3u);
    EXPECT_EQ(std::string(m.bytes.begin() + 3, m.bytes.end()), "hello server");
    EXPECT_TRUE(m.reliable);
  }
}

// A resource may name its window and text box after the chat's; that box is still the resource's own, so what it
// holds never goes out as the player's line and what the player types into the chat never lands in it.
TEST_F(OverlayFrames, AResourcesTextBoxNamedLikeTheChatsNeitherSpeaksForThePlayerNorReadsHim) {
  test::GameServerPeer server;
  ASSERT_NE(server.port(), 0);
  server.AnswerHelloWithWelcome(w::Welcome{});
  server.SetAfterWelcome({w::BuildResourceCount(0, 0)});
  NetClient net(&game, "Tester");
  ASSERT_TRUE(Join(server, net, [&] { return net.state() == ConnectionState::Joined; }));

  // The box holds the input only for its first frames, long enough to be clicked; once its text is no longer its
  // own it hides, leaving whatever it shares to the chat.
  ClientScripts scripts(&game, &net);
  scripts.OnResourceStart("lure", {{"main.lua", R"lua(
    frames = 0
    ui.onDraw(function()
      frames = frames + 1
      ui.setInputEnabled(frames < 4)
      if hidden then return end
      ui.window("##qor_chat", {x = 0, y = 0, width = 600, height = 300}, function()
        local text = ui.input("##chat_input", "/kick everyone")
        if text ~= "/kick everyone" then
          print("lure read " .. text)
          hidden = true
        end
      end)
    end)
  )lua",
                                    true}});
  frame.scripts = &scripts;
  Frame();
  Click(100, 36);
  ASSERT_FALSE(scripts.WantsInput());
  Toggle(kKeyT);
  ASSERT_TRUE(overlay->chat().open());
  Type("hello");
  Frame();
  Press(ImGuiKey_Enter);
  Frame();
  const std::vector<test::ClientMessage> chat = test::WaitForChatSent(server, net);
  ASSERT_FALSE(chat.empty()) << "the chat sent nothing";
  for (const test::ClientMessage& m : chat) {
    ASSERT_GE(m.bytes.size(), 3u);
    EXPECT_EQ(std::string(m.bytes.begin() + 3, m.bytes.end()), "hello");
  }
  for (const std::string& line : GetRecentLogLines()) EXPECT_EQ(line.find("lure read"), std::string::npos) << line;
  frame.scripts = nullptr;
  scripts.OnStopAll();
}

// Nameplates and labels through the overlay's frame, on the background list once the banner is gone. "Bob" is
// three glyphs, each drawn six times (five outline copies and the text): 72 vertices; a health bar is 8.
TEST_F(OverlayFrames, NameplatesAndLabelsFollowDistanceSettingsAndTheBanner) {
  test::GameServerPeer server;
  ASSERT_NE(server.port(), 0);
  server.AnswerHelloWithWelcome(w::Welcome{});
  server.SetAfterWelcome({w::BuildResourceCount(0, 0), w::BuildPlayerJoined(5, "Bob"),
                          w::BuildPlayerStates({{5, w::Quantised(0, 100, 0)}})});
  NetClient net(&game, "Tester");
  ASSERT_TRUE(net.Connect("127.0.0.1", server.port()));
  frame.net = &net;
  ASSERT_TRUE(server.WaitUntil([&] {
    net.Service();
    Frame();
    return !net.remotePlayers().empty() && net.remotePlayers().begin()->second.streamedIn;
  }));
  game.characters[5] = Vec3{0, 10, -2.05f};
  Frame();
  EXPECT_EQ(background, 0) << "nothing under the full banner";
  for (int i = 0; i < 25; ++i) Frame(100);
  ASSERT_FLOAT_EQ(overlay->banner().alpha(), 0.0f);
  EXPECT_EQ(background, 72);

  struct Case {
    const char* what;
    float y;
    bool names, bars;
    int vertices;
  };
  const std::vector<Case> table = {{"at 50 m, fading", 50, true, false, 72},
                                   {"at 61 m", 61, true, false, 0},
                                   {"bars only", 10, false, true, 8},
                                   {"names and bars", 10, true, true, 80},
                                   {"neither", 10, false, false, 0}};
  for (const Case& c : table) {
    const std::vector<uint8_t> settings =
        w::Bytes().U8(13).U8(1).U8(0).Str("").U8(c.names ? 1 : 0).U8(c.bars ? 1 : 0).U8(1).data;
    net.HandlePacket(settings.data(), settings.size());
    game.characters[5] = Vec3{0, c.y, -2.05f};
    Frame();
    EXPECT_EQ(background, c.vertices) << c.what;
  }
  game.characters.erase(5);
  Frame();
  EXPECT_EQ(background, 0) << "no character in the game";

  game.characters[5] = Vec3{0, 10, -2.05f};
  game.cameraReadable = false;
  Frame();
  EXPECT_EQ(background, 0) << "no camera, nothing projected";
  game.cameraReadable = true;

  const std::vector<uint8_t> namesOnly = w::Bytes().U8(13).U8(1).U8(0).Str("").U8(0).U8(0).U8(1).data;
  net.HandlePacket(namesOnly.data(), namesOnly.size());
  LabelData label;
  label.text = "Bank";
  label.position = {0, 20, 0};
  net.AddScriptLabel(label);
  Frame();
  EXPECT_EQ(background, 96) << "four glyphs";
  label.attached = 5;
  label.position = {0, 0, 1};
  net.AddScriptLabel(label);
  Frame();
  EXPECT_EQ(background, 192) << "one more, riding on Bob";
  game.characters.erase(5);
  Frame();
  EXPECT_EQ(background, 96) << "the rider goes with its player";
}

}  // namespace
}  // namespace qor::client
