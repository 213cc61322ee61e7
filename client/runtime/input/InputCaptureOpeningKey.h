#pragma once
// The key press that opens an overlay window was meant for the game: its character must not reach the overlay.
// Which character that is only the game window's messages tell, since the press may reach the window before or
// after the overlay takes the input; so the render thread names the key and the window thread finds the character.

#include <atomic>
#include <bitset>
#include <cstdint>

namespace qor::client {

// The window thread's view of one named press. Fed every keyboard message in the window's order.
class OpeningKeyCharacter {
 public:
  // The press of the key under way, or the next one when the window has not seen it go down yet, was meant for
  // the game: none of its characters (its repeats while held among them) may reach the overlay.
  void Name(uintptr_t virtualKey) {
    if (virtualKey >= down_.size()) return;
    key_ = virtualKey;
    phase_ = down_[virtualKey] ? Phase::ThisPress : Phase::NextPress;
  }
  void Forget() { phase_ = Phase::None; }

  // True when the message is the named press's character and reaches the overlay (captured): drop it.
  bool Drops(bool captured, uint32_t message, uintptr_t wParam, intptr_t lParam) {
    constexpr uint32_t kKeyDown = 0x100, kKeyUp = 0x101, kChar = 0x102, kSysKeyDown = 0x104, kSysKeyUp = 0x105;
    if (message == kChar) {
      // A character follows the key-down it was translated from.
      const bool named = phase_ == Phase::ThisPress && lastDown_ == key_;
      return named && captured;
    }
    if (wParam >= down_.size()) return false;
    if (message == kKeyDown || message == kSysKeyDown) {
      const bool fresh = (static_cast<uint64_t>(lParam) & (1u << 30)) == 0;  // not a repeat of a held key
      down_[wParam] = true;
      lastDown_ = wParam;
      if (fresh && wParam == key_) phase_ = phase_ == Phase::NextPress ? Phase::ThisPress : Phase::None;
    } else if (message == kKeyUp || message == kSysKeyUp) {
      down_[wParam] = false;
      if (wParam == key_ && phase_ == Phase::ThisPress) phase_ = Phase::None;
    }
    return false;
  }

 private:
  enum class Phase { None, NextPress, ThisPress };
  std::bitset<256> down_;  // as the window saw them, whoever got them
  uintptr_t lastDown_ = 256;
  uintptr_t key_ = 256;
  Phase phase_ = Phase::None;
};

// From the render thread to the window thread's OpeningKeyCharacter: 0 nothing new, -1 forget, else the key.
inline std::atomic<int> g_openingKeyRequest{0};

// Render thread: the window that opens now was opened by this key.
inline void NameOpeningKey(int virtualKey) { g_openingKeyRequest.store(virtualKey); }

}  // namespace qor::client
