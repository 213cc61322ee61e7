#pragma once
// The whole overlay on a headless ImGui with a game of the test's kind, its clock and its keys in the test's hands;
// and a test game server to join.

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "client/net/NetClient.h"
#include "client/net/Protocol.h"
#include "client/runtime/overlay/Overlay.h"
#include "tests/overlay/OverlayHarness.h"
#include "tests/peers/game_server/GameServerPeer.h"

namespace qor::test {

template <class Game>
class OverlayTest : public ::testing::Test {
 protected:
  static constexpr int64_t kMs = 1'000'000;

  OverlayTest() {
    client::OverlayOptions options;
    options.steadyClock = [this] { return now; };
    options.platform = std::make_unique<HeldKeys>(&keys, &foregroundOurs, &opened);
    overlay = std::make_unique<client::Overlay>(std::move(options));
  }

  // One frame of `ms` milliseconds.
  void Frame(int64_t ms = 16) {
    now += ms * kMs;
    imgui.Begin(static_cast<float>(ms) / 1000.0f);
    frame.game = &game;
    overlay->Draw(frame);
    background = ImGui::GetBackgroundDrawList()->VtxBuffer.Size;
    imgui.End();
  }
  void Type(const char* text) {
    for (const char* c = text; *c != 0; ++c) ImGui::GetIO().AddInputCharacter(static_cast<unsigned char>(*c));
  }
  void Press(ImGuiKey key) {
    ImGui::GetIO().AddKeyEvent(key, true);
    Frame();
    ImGui::GetIO().AddKeyEvent(key, false);
    Frame();
  }
  void Click(float x, float y) {
    ImGui::GetIO().AddMousePosEvent(x, y);
    Frame();
    ImGui::GetIO().AddMouseButtonEvent(0, true);
    Frame();
    ImGui::GetIO().AddMouseButtonEvent(0, false);
    Frame();
  }
  // A game key down and up, and the frame in which an input it opens takes the keyboard focus.
  void Toggle(int key) {
    keys.insert(key);
    Frame();
    keys.erase(key);
    Frame();
    Frame();
  }
  // Connects `net` to the test server and runs frames until `done`.
  bool Join(GameServerPeer& server, client::NetClient& net, const std::function<bool()>& done) {
    if (!net.Connect("127.0.0.1", server.port())) return false;
    frame.net = &net;
    frame.serverHost = "127.0.0.1";
    frame.port = server.port();
    return server.WaitUntil([&] {
      net.Service();
      Frame();
      return done();
    });
  }

  HeadlessImGui imgui;
  Game game;
  std::set<int> keys;
  bool foregroundOurs = true;
  std::vector<std::string> opened;
  int64_t now = 10'000 * kMs;
  client::OverlayFrame frame;
  std::unique_ptr<client::Overlay> overlay;
  int background = 0;  // vertices on the background list in the last frame
};

// The chat lines the client has sent the server, once one has arrived.
inline std::vector<ClientMessage> WaitForChatSent(GameServerPeer& server, client::NetClient& net) {
  std::vector<ClientMessage> chat;
  server.WaitUntil([&] {
    net.Service();
    for (const ClientMessage& m : server.Messages()) {
      if (m.id() == static_cast<uint8_t>(client::ClientMsg::Chat)) chat.push_back(m);
    }
    return !chat.empty();
  });
  return chat;
}

}  // namespace qor::test
