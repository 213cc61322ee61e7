#include "platform/cef/chromium/DevToolsInput.h"

#include <string>

namespace cef_chromium {
namespace {

// DevTools' modifier bits: Alt 1, Ctrl 2, Meta 4, Shift 8.
int Modifiers(uint32_t flags) {
  int bits = 0;
  if (flags & EVENTFLAG_ALT_DOWN) bits |= 1;
  if (flags & EVENTFLAG_CONTROL_DOWN) bits |= 2;
  if (flags & EVENTFLAG_COMMAND_DOWN) bits |= 4;
  if (flags & EVENTFLAG_SHIFT_DOWN) bits |= 8;
  return bits;
}

// DevTools' held buttons: left 1, right 2, middle 4.
int Buttons(uint32_t flags) {
  int bits = 0;
  if (flags & EVENTFLAG_LEFT_MOUSE_BUTTON) bits |= 1;
  if (flags & EVENTFLAG_RIGHT_MOUSE_BUTTON) bits |= 2;
  if (flags & EVENTFLAG_MIDDLE_MOUSE_BUTTON) bits |= 4;
  return bits;
}

nlohmann::json Mouse(const char* type, const CefMouseEvent& event) {
  return {{"type", type},
          {"x", event.x},
          {"y", event.y},
          {"modifiers", Modifiers(event.modifiers)},
          {"buttons", Buttons(event.modifiers)}};
}

std::string Utf8(char16_t unit) {
  std::string out;
  if (unit < 0x80) {
    out.push_back(static_cast<char>(unit));
  } else if (unit < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (unit >> 6)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  } else if (unit < 0xD800 || unit > 0xDFFF) {
    out.push_back(static_cast<char>(0xE0 | (unit >> 12)));
    out.push_back(static_cast<char>(0x80 | ((unit >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (unit & 0x3F)));
  }
  return out;  // a lone surrogate half carries no character of its own
}

}  // namespace

nlohmann::json MouseMoveParams(const CefMouseEvent& event) {
  nlohmann::json params = Mouse("mouseMoved", event);
  int held = params["buttons"];
  params["button"] = held & 1 ? "left" : held & 2 ? "right" : held & 4 ? "middle" : "none";
  return params;
}

nlohmann::json MouseClickParams(const CefMouseEvent& event, cef_mouse_button_type_t button, bool mouseUp,
                                int clickCount) {
  nlohmann::json params = Mouse(mouseUp ? "mouseReleased" : "mousePressed", event);
  params["button"] = button == MBT_LEFT ? "left" : button == MBT_RIGHT ? "right" : "middle";
  params["clickCount"] = clickCount;
  return params;
}

nlohmann::json MouseWheelParams(const CefMouseEvent& event, int deltaX, int deltaY) {
  nlohmann::json params = Mouse("mouseWheel", event);
  // The framework's positive delta scrolls up (away from the user); DevTools' scrolls down.
  params["deltaX"] = -deltaX;
  params["deltaY"] = -deltaY;
  return params;
}

nlohmann::json KeyParams(const CefKeyEvent& event) {
  const char* type = event.type == KEYEVENT_RAWKEYDOWN ? "rawKeyDown"
                     : event.type == KEYEVENT_KEYDOWN  ? "keyDown"
                     : event.type == KEYEVENT_KEYUP    ? "keyUp"
                                                       : "char";
  nlohmann::json params = {{"type", type},
                           {"modifiers", Modifiers(event.modifiers)},
                           {"windowsVirtualKeyCode", event.windows_key_code},
                           {"nativeVirtualKeyCode", event.native_key_code},
                           {"isSystemKey", event.is_system_key != 0}};
  if (event.type == KEYEVENT_CHAR) {
    params["text"] = Utf8(event.character);
    params["unmodifiedText"] = Utf8(event.unmodified_character);
    params["key"] = params["text"];  // the DOM's key of a character is the character
  }
  return params;
}

}  // namespace cef_chromium
