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

// `scale` 1.0 is 96 dpi; the window is centred on a screen of the given size.
WindowRect InitialWindowRect(float scale, int screenWidth, int screenHeight);

}  // namespace qor::launcher
