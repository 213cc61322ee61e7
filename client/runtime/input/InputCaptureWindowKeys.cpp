#include "client/runtime/input/InputCaptureWindowKeys.h"

namespace qor::client {
namespace {

constexpr uint32_t kKeyDown = 0x100, kKeyUp = 0x101, kChar = 0x102, kDeadChar = 0x103, kSysKeyDown = 0x104,
                   kSysKeyUp = 0x105, kSysChar = 0x106, kSysDeadChar = 0x107;

bool IsKeyDown(uint32_t message) { return message == kKeyDown || message == kSysKeyDown; }
bool IsKeyUp(uint32_t message) { return message == kKeyUp || message == kSysKeyUp; }
bool IsCharacter(uint32_t message) {
  return message == kChar || message == kDeadChar || message == kSysChar || message == kSysDeadChar;
}

// Bit 30 of a key-down's lParam: the key was already down, so this is a repeat.
bool IsRepeat(intptr_t lParam) { return (static_cast<uint64_t>(lParam) & (uint64_t{1} << 30)) != 0; }

WindowMessageOutcome Swallowed() {
  WindowMessageOutcome outcome;
  outcome.passToGame = false;
  return outcome;
}

}  // namespace

void GameWindowKeys::CaptureEnded(const std::bitset<256>& down) {
  const std::bitset<256> fresh = down & ~held_ & ~hidden_;
  hidden_ |= fresh;
  awaited_ |= fresh;
}

WindowMessageOutcome GameWindowKeys::Decide(bool captured, uint32_t message, uintptr_t wParam, intptr_t lParam) {
  return captured ? Captured(message, wParam) : Free(message, wParam, lParam);
}

WindowMessageOutcome GameWindowKeys::Captured(uint32_t message, uintptr_t wParam) {
  WindowMessageOutcome outcome;
  const bool known = wParam < held_.size();
  switch (message) {
    case kKeyDown:
    case kKeyUp:
    case kSysKeyDown:
    case kSysKeyUp:
      outcome.forwardKey = true;
      outcome.passToGame = false;
      if (const std::optional<int32_t> key = ImGuiKeyOfVirtualKey(wParam)) {
        outcome.key = UiKeyEvent{*key, IsKeyDown(message)};
      }
      if (!known) return outcome;
      if (IsKeyDown(message)) {
        if (!held_[wParam]) hidden_[wParam] = true;
        awaited_[wParam] = false;
        lastDownSwallowed_ = hidden_[wParam];
      } else if (held_[wParam]) {
        outcome.passToGame = true;
        held_[wParam] = false;
      } else {
        hidden_[wParam] = false;
        awaited_[wParam] = false;
      }
      return outcome;
    case kChar:
      outcome.forwardKey = true;
      outcome.passToGame = false;
      if (wParam >= 1 && wParam <= 0xFFFF) outcome.character = static_cast<char16_t>(wParam);
      return outcome;
    case kSysChar:
      outcome.forwardKey = true;
      return outcome;
    default:
      return outcome;
  }
}

WindowMessageOutcome GameWindowKeys::Free(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  const bool known = wParam < held_.size();
  if (IsKeyDown(message)) {
    if (known && hidden_[wParam]) {
      if (awaited_[wParam] || IsRepeat(lParam)) {
        awaited_[wParam] = false;
        lastDownSwallowed_ = true;
        return Swallowed();
      }
      // A fresh press of a key still hidden: its release went elsewhere, and this press is the game's.
      hidden_[wParam] = false;
    }
    if (known) held_[wParam] = true;
    lastDownSwallowed_ = false;
    return {};
  }
  if (IsKeyUp(message)) {
    if (!known) return {};
    held_[wParam] = false;
    if (!hidden_[wParam]) return {};
    hidden_[wParam] = false;
    awaited_[wParam] = false;
    return Swallowed();
  }
  if (IsCharacter(message) && lastDownSwallowed_) return Swallowed();
  return {};
}

}  // namespace qor::client
