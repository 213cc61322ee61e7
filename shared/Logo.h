#pragma once
// The product logo and the corner-bracket frame, drawn as vector shapes on a Dear ImGui draw list.

#include <imgui.h>

namespace qor {

// A square logo of edge `size` pixels at top-left `position`; `alpha` (0 to 1) scales every colour's alpha.
void DrawLogo(ImDrawList* list, ImVec2 position, float size, float alpha);

void DrawCornerBrackets(ImDrawList* list, ImVec2 minimum, ImVec2 maximum, float inset, float length, ImU32 colour,
                        float thickness);

}  // namespace qor
