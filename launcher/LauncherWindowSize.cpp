#include "launcher/LauncherWindowSize.h"

#include <algorithm>

namespace qor::launcher {

WindowRect InitialWindowRect(float scale, int screenWidth, int screenHeight, const WindowRect& workArea) {
  WindowRect rect;
  rect.width = static_cast<int>(kBaseWidth * scale);
  rect.height = static_cast<int>(kBaseHeight * scale);
  rect.x = (screenWidth - rect.width) / 2;
  rect.y = (screenHeight - rect.height) / 2;
  // A window larger than the work area keeps its size and overhangs at the right and the bottom.
  rect.x = std::max(std::min(rect.x, workArea.x + workArea.width - rect.width), workArea.x);
  rect.y = std::max(std::min(rect.y, workArea.y + workArea.height - rect.height), workArea.y);
  return rect;
}

}  // namespace qor::launcher
