#pragma once
// Which framework input events a mouse state or a window key message turns into.

#include <cstdint>
#include <optional>
#include <vector>

#include "include/internal/cef_types.h"

namespace qor::client {

// What was last forwarded: one set for all pages.
struct MouseMemory {
  int x = -1;
  int y = -1;
  bool left = false;
  bool right = false;
  bool middle = false;
};

struct MouseCommand {
  enum Kind { Move, Click, Wheel } kind = Move;
  CefMouseEvent event;
  cef_mouse_button_type_t button = MBT_LEFT;
  bool mouseUp = false;
  int deltaY = 0;
};

// The events for the new state, updating the memory: a move when the position changed, a click per button
// that changed (left, right, middle), a wheel event when the wheel moved (notches × 120, toward zero).
std::vector<MouseCommand> PlanMouse(MouseMemory& memory, int x, int y, bool left, bool right, bool middle, float wheel);

inline constexpr uint32_t kWmKeyDown = 0x0100;
inline constexpr uint32_t kWmKeyUp = 0x0101;
inline constexpr uint32_t kWmChar = 0x0102;
inline constexpr uint32_t kWmDeadChar = 0x0103;
inline constexpr uint32_t kWmSysKeyDown = 0x0104;
inline constexpr uint32_t kWmSysKeyUp = 0x0105;
inline constexpr uint32_t kWmSysChar = 0x0106;

// The key event for a window message, or nothing for messages that are not forwarded. `modifiers` holds the
// framework's shift, control and alt flags of the keys held now.
std::optional<CefKeyEvent> BuildKeyEvent(uint32_t message, uintptr_t wParam, intptr_t lParam, uint32_t modifiers);

}  // namespace qor::client
