#include "launcher/LauncherWindowSize.h"

namespace qor::launcher {

WindowRect InitialWindowRect(float scale, int screenWidth, int screenHeight) {
  WindowRect rect;
  rect.width = static_cast<int>(kBaseWidth * scale);
  rect.height = static_cast<int>(kBaseHeight * scale);
  rect.x = (screenWidth - rect.width) / 2;
  rect.y = (screenHeight - rect.height) / 2;
  return rect;
}

}  // namespace qor::launcher
