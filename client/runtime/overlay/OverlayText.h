#pragma once
// Text drawing shared by the status screen, nameplates and labels. The text is always drawn as it stands:
// nothing in it is ever read as a format.

#include <imgui.h>

#include <string_view>

namespace qor::client {

inline ImU32 Colour(int red, int green, int blue, float alpha) {
  const float a = alpha < 0 ? 0 : (alpha > 1 ? 1 : alpha);
  return IM_COL32(red, green, blue, static_cast<int>(a * 255.0f + 0.5f));
}

// 0xRRGGBB with an alpha of 0 to 1.
inline ImU32 ColourOf(uint32_t rgb, float alpha) {
  return Colour(static_cast<int>(rgb >> 16 & 0xFF), static_cast<int>(rgb >> 8 & 0xFF), static_cast<int>(rgb & 0xFF),
                alpha);
}

// Null font: the current one.
ImVec2 TextSize(const ImFont* font, float size, std::string_view text);

// A black outline (five offset copies) under the text, so it reads on any background.
void DrawOutlinedText(ImDrawList* list, const ImFont* font, float size, ImVec2 position, ImU32 colour, float alpha,
                      std::string_view text);

// One character at a time, each followed by `spacing` extra pixels.
void DrawSpacedText(ImDrawList* list, const ImFont* font, float size, ImVec2 position, ImU32 colour,
                    std::string_view text, float spacing);
float SpacedTextWidth(const ImFont* font, float size, std::string_view text, float spacing);

}  // namespace qor::client
