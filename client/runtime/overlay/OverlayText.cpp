#include "client/runtime/overlay/OverlayText.h"

#include <cfloat>

namespace qor::client {
namespace {

const ImFont* Or(const ImFont* font) { return font != nullptr ? font : ImGui::GetFont(); }

// The byte length of the UTF-8 character that starts at `at`; a stray byte counts alone.
size_t CharacterLength(std::string_view text, size_t at) {
  const auto lead = static_cast<unsigned char>(text[at]);
  size_t n = lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (at + n > text.size()) n = text.size() - at;
  for (size_t i = 1; i < n; ++i) {
    if ((static_cast<unsigned char>(text[at + i]) & 0xC0) != 0x80) return i;
  }
  return n;
}

}  // namespace

ImVec2 TextSize(const ImFont* font, float size, std::string_view text) {
  return Or(font)->CalcTextSizeA(size, FLT_MAX, 0.0f, text.data(), text.data() + text.size());
}

void DrawOutlinedText(ImDrawList* list, const ImFont* font, float size, ImVec2 position, ImU32 colour, float alpha,
                      std::string_view text) {
  font = Or(font);
  const char* begin = text.data();
  const char* end = begin + text.size();
  const ImU32 outline = Colour(0, 0, 0, 0.85f * alpha);
  static constexpr float kOffsets[5][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}, {1, 1}};
  for (const auto& o : kOffsets) {
    list->AddText(font, size, ImVec2(position.x + o[0], position.y + o[1]), outline, begin, end);
  }
  list->AddText(font, size, position, colour, begin, end);
}

void DrawSpacedText(ImDrawList* list, const ImFont* font, float size, ImVec2 position, ImU32 colour,
                    std::string_view text, float spacing) {
  font = Or(font);
  float x = position.x;
  for (size_t at = 0; at < text.size();) {
    const size_t n = CharacterLength(text, at);
    const char* begin = text.data() + at;
    list->AddText(font, size, ImVec2(x, position.y), colour, begin, begin + n);
    x += font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, begin + n).x + spacing;
    at += n;
  }
}

float SpacedTextWidth(const ImFont* font, float size, std::string_view text, float spacing) {
  if (text.empty()) return 0;
  font = Or(font);
  float width = 0;
  for (size_t at = 0; at < text.size();) {
    const size_t n = CharacterLength(text, at);
    const char* begin = text.data() + at;
    width += font->CalcTextSizeA(size, FLT_MAX, 0.0f, begin, begin + n).x + spacing;
    at += n;
  }
  return width - spacing;
}

}  // namespace qor::client
