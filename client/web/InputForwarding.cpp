#include "client/web/InputForwarding.h"

namespace qor::client {

std::vector<MouseCommand> PlanMouse(MouseMemory& memory, int x, int y, bool left, bool right, bool middle,
                                    float wheel) {
  std::vector<MouseCommand> out;
  CefMouseEvent event;
  event.x = x;
  event.y = y;
  event.modifiers = (left ? EVENTFLAG_LEFT_MOUSE_BUTTON : 0) | (middle ? EVENTFLAG_MIDDLE_MOUSE_BUTTON : 0) |
                    (right ? EVENTFLAG_RIGHT_MOUSE_BUTTON : 0);
  if (x != memory.x || y != memory.y) {
    memory.x = x;
    memory.y = y;
    out.push_back({MouseCommand::Move, event, MBT_LEFT, false, 0});
  }
  struct Button {
    bool now;
    bool& last;
    cef_mouse_button_type_t type;
  } buttons[] = {{left, memory.left, MBT_LEFT}, {right, memory.right, MBT_RIGHT}, {middle, memory.middle, MBT_MIDDLE}};
  for (auto& b : buttons) {
    if (b.now == b.last) continue;
    b.last = b.now;
    out.push_back({MouseCommand::Click, event, b.type, !b.now, 0});
  }
  if (wheel != 0.0f) out.push_back({MouseCommand::Wheel, event, MBT_LEFT, false, static_cast<int>(wheel * 120.0f)});
  return out;
}

std::optional<CefKeyEvent> BuildKeyEvent(uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t modifiers) {
  CefKeyEvent event;
  switch (message) {
    case kWmKeyDown:
    case kWmSysKeyDown:
      event.type = KEYEVENT_RAWKEYDOWN;
      break;
    case kWmKeyUp:
    case kWmSysKeyUp:
      event.type = KEYEVENT_KEYUP;
      break;
    case kWmChar:
    case kWmSysChar:
      event.type = KEYEVENT_CHAR;
      event.character = static_cast<char16_t>(wParam);
      event.unmodified_character = static_cast<char16_t>(wParam);
      break;
    default:
      return std::nullopt;
  }
  event.windows_key_code = static_cast<int>(wParam);
  event.native_key_code = static_cast<int>(lParam);
  event.is_system_key = message == kWmSysKeyDown || message == kWmSysKeyUp || message == kWmSysChar;
  // Caps Lock decides the letter a key-down names.
  event.modifiers =
      modifiers & (EVENTFLAG_SHIFT_DOWN | EVENTFLAG_CONTROL_DOWN | EVENTFLAG_ALT_DOWN | EVENTFLAG_CAPS_LOCK_ON);
  return event;
}

}  // namespace qor::client
