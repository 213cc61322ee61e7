#pragma once
// What the game window's procedure gives the game of each keyboard message, captured or not. A key the game was
// given going down is given its release even while captured, so none stays down for it; a key that went down while
// captured (the Escape or Enter that closes the chat, the F11 that closes the console) stays the overlay's until it
// is released: its repeats, its characters and its release never reach the game.

#include <bitset>
#include <cstdint>
#include <optional>

#include "client/runtime/input/InputCapture.h"

namespace qor::client {

// What the procedure does with one message.
struct WindowMessageOutcome {
  bool passToGame = true;  // else swallowed with result 0
  bool forwardKey = false;
  std::optional<UiKeyEvent> key;
  std::optional<char16_t> character;
};

// The window thread's own.
class GameWindowKeys {
 public:
  // Given going down, not yet up.
  bool Holds(uintptr_t virtualKey) const { return virtualKey < held_.size() && held_[virtualKey]; }
  // Kept from the game until its release.
  bool Hides(uintptr_t virtualKey) const { return virtualKey < hidden_.size() && hidden_[virtualKey]; }

  // The keys down when a capture ended. Those the game does not hold went down while captured, even when their
  // messages are still on their way: a key that closes a window by its state is seen before its messages come.
  void CaptureEnded(const std::bitset<256>& down);

  WindowMessageOutcome Decide(bool captured, uint32_t message, uintptr_t wParam, intptr_t lParam);

 private:
  WindowMessageOutcome Captured(uint32_t message, uintptr_t wParam);
  WindowMessageOutcome Free(uint32_t message, uintptr_t wParam, intptr_t lParam);

  std::bitset<256> held_;
  std::bitset<256> hidden_;
  std::bitset<256> awaited_;        // hidden, and its press has not reached the window yet
  bool lastDownSwallowed_ = false;  // a character belongs to the key-down before it
};

}  // namespace qor::client
