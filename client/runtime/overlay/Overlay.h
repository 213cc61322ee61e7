#pragma once
// The overlay's per-frame body on the render thread: status screen, console, script tick, chat, input capture,
// brand line, nameplates and labels.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "client/game/IGame.h"
#include "client/runtime/overlay/ChatWindow.h"
#include "client/runtime/overlay/ConsoleWindow.h"
#include "client/runtime/overlay/OverlayPlatform.h"
#include "client/runtime/overlay/OverlayRules.h"

namespace qor::client {

class ClientScripts;
class NetClient;

struct OverlayOptions {
  std::function<int64_t()> steadyClock;  // ns; empty: std::chrono::steady_clock
  BannerTimings banner;
  ChatTimings chat;
  std::unique_ptr<OverlayPlatform> platform;  // null: the system's
  std::string webDomain;                      // empty: the build's
  std::string webSite;                        // empty: the build's
};

// What one frame draws from; null network client: single player.
struct OverlayFrame {
  IGame* game = nullptr;
  NetClient* net = nullptr;
  ClientScripts* scripts = nullptr;
  std::string_view serverHost;
  uint16_t port = 0;
};

class Overlay {
 public:
  explicit Overlay(OverlayOptions options = {});

  // Returns at once without an ImGui context.
  void Draw(const OverlayFrame& frame);
  void PushChatLine(std::string text, uint32_t colour) { chat_.PushLine(std::move(text), colour); }

  const StatusBanner& banner() const { return banner_; }
  bool consoleOpen() const { return console_.open(); }
  const ChatWindow& chat() const { return chat_; }

 private:
  int64_t Now() const;
  void DrawStatus(const OverlayFrame& frame, int64_t now, bool joined);
  void DrawWorld(const OverlayFrame& frame);

  OverlayOptions options_;
  StatusBanner banner_;
  ConsoleWindow console_;
  ChatWindow chat_;
  int64_t lastFrame_ = 0;
  int64_t notConnectedSince_ = 0;
  bool f11Down_ = false;
};

// The process's overlay.
void DrawOverlay(const OverlayFrame& frame);
// Appends to the process's chat; called by the network client's chat sink.
void PushChatLine(const std::string& text, uint32_t colour);

}  // namespace qor::client
