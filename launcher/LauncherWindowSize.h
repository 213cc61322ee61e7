#pragma once
// Window geometry of the launcher: the initial size follows the display scale, the minimum does not.

namespace qor::launcher {

inline constexpr int kBaseWidth = 1100;
inline constexpr int kBaseHeight = 680;
inline constexpr int kMinimumWidth = 980;
inline constexpr int kMinimumHeight = 600;

struct WindowRect {
  int x = 0;
  int y = 0;
  int width = 0;
  int height = 0;
};

// `scale` 1.0 is 96 dpi; the window is centred on a screen of the given size, then moved as little as needed
// to lie on the work area (the screen without the task bar), its top left corner first: at a high scale on a
// small screen the title bar would otherwise open above the screen, where it cannot be grabbed.
WindowRect InitialWindowRect(float scale, int screenWidth, int screenHeight, const WindowRect& workArea);

}  // namespace qor::launcher
