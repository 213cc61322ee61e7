#pragma once
// The framework's mouse and key events as the parameters of Chromium's Input.dispatchMouseEvent and
// Input.dispatchKeyEvent.

#include <nlohmann/json.hpp>

#include "include/internal/cef_types.h"

namespace cef_chromium {

nlohmann::json MouseMoveParams(const CefMouseEvent& event);
nlohmann::json MouseClickParams(const CefMouseEvent& event, cef_mouse_button_type_t button, bool mouseUp,
                                int clickCount);
nlohmann::json MouseWheelParams(const CefMouseEvent& event, int deltaX, int deltaY);
nlohmann::json KeyParams(const CefKeyEvent& event);

}  // namespace cef_chromium
