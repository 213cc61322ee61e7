#pragma once
// The chat at the lower left: the server's lines fading when idle, and an input line opened with T.

#include <array>
#include <functional>
#include <string>

#include "client/runtime/overlay/ChatHistory.h"

namespace qor::client {

class OverlayPlatform;

class ChatWindow {
 public:
  static constexpr const char* kWindowName = "##qor_chat";
  using Send = std::function<void(const std::string& text)>;

  explicit ChatWindow(ChatTimings timings = {}) : history_(timings) {}

  // Arrival time is ImGui's clock, 0 without a context.
  void PushLine(std::string text, uint32_t colour);
  // Needs a current ImGui frame.
  void Draw(bool inputWantedElsewhere, const Send& send, OverlayPlatform& platform);

  bool open() const { return open_; }
  const ChatHistory& history() const { return history_; }

 private:
  ChatHistory history_;
  bool open_ = false;
  int framesSinceOpening_ = 0;
  bool tDown_ = false;
  std::array<char, 256> input_{};
};

}  // namespace qor::client
