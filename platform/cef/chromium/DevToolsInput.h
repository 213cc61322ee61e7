#pragma once
// The framework's mouse and key events as the parameters of Chromium's Input.dispatchMouseEvent and
// Input.dispatchKeyEvent.

#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <string_view>

#include "include/internal/cef_types.h"

namespace cef_chromium {

nlohmann::json MouseMoveParams(const CefMouseEvent& event);
nlohmann::json MouseClickParams(const CefMouseEvent& event, cef_mouse_button_type_t button, bool mouseUp,
                                int clickCount);
nlohmann::json MouseWheelParams(const CefMouseEvent& event, int deltaX, int deltaY);

// The DOM KeyboardEvent `code` of the key whose scan code a key message's lParam holds (bits 16 to 23, with the
// extended-key flag in bit 24), as Chromium has it on Windows; "" for none.
std::string_view DomCode(int nativeKeyCode);
// The DOM KeyboardEvent `key` of a key going down or up: the named key of the virtual key, or what the key types
// in the keyboard layout in use (Control and Alt alone do not change it).
std::string DomKey(int windowsKeyCode, int nativeKeyCode, uint32_t modifiers);

// The key events of one browser. A character outside the BMP comes as two character events, one per surrogate
// half, and leaves as one.
class KeyInput {
 public:
  // Nothing while the first half of a character waits for its second, or for a lone half.
  std::optional<nlohmann::json> Params(const CefKeyEvent& event);

 private:
  char16_t lead_ = 0;
};

}  // namespace cef_chromium
