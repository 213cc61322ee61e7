#pragma once
// The overlay's three fonts; null until loaded, and then every one is set.

#include <imgui.h>

namespace qor::client {

struct OverlayFonts {
  ImFont* main = nullptr;   // 22 px
  ImFont* label = nullptr;  // 18 px
  ImFont* title = nullptr;  // 76 px
};

// The process's fonts, filled by LoadOverlayFonts; a null entry draws with ImGui's current font.
OverlayFonts& CurrentOverlayFonts();

// Latin, Cyrillic, general punctuation, the euro and the numero sign.
const ImWchar* OverlayGlyphRanges();

}  // namespace qor::client
