#pragma once
// What tests do on the desktop under Wine: a plain window to present into, and real input from the X display.

#include <windows.h>

#include <string>

namespace qor::test {

// A visible overlapped window whose client area is width by height, not activated; null when none could be made.
HWND MakeTestWindow(const wchar_t* className, const wchar_t* title, int width, int height);

// Starts xdotool with the window titled exactly `title` as %1. Wine gives no handle to wait on for a program of
// the host, so callers wait for what the commands do.
void StartXdotool(const std::string& title, const std::string& commands);

}  // namespace qor::test
