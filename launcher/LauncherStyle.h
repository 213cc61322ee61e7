#pragma once
// The launcher's look: Dear ImGui's style on top of its dark colours, and the colours the screens draw with.

#include <imgui.h>

namespace qor::launcher {

namespace colour {
inline constexpr ImVec4 kText{0.95f, 0.95f, 0.95f, 1.0f};
inline constexpr ImVec4 kMuted{0.6f, 0.6f, 0.6f, 1.0f};
inline constexpr ImVec4 kError{1.0f, 0.42f, 0.39f, 1.0f};
inline constexpr ImVec4 kGood{0.55f, 0.83f, 0.31f, 1.0f};
inline constexpr ImVec4 kAccent{0.78f, 0.13f, 0.12f, 1.0f};
inline constexpr ImVec4 kAccentHovered{0.86f, 0.18f, 0.17f, 1.0f};
inline constexpr ImVec4 kSidebar{0.063f, 0.063f, 0.063f, 1.0f};
inline constexpr ImVec4 kBackground{0.043f, 0.043f, 0.043f, 1.0f};
inline constexpr ImVec4 kBrackets{0.91f, 0.86f, 0.76f, 0.45f};
inline constexpr ImVec4 kPillFill{0.84f, 0.16f, 0.16f, 0.16f};
inline constexpr ImVec4 kPillLine{0.84f, 0.16f, 0.16f, 0.45f};
}  // namespace colour

// Sizes in pixels, applied after the DPI scaling so they stay unscaled.
void ApplyLauncherStyle(ImGuiStyle& style);

inline ImU32 ToU32(ImVec4 c, float alphaFactor = 1.0f) {
  return ImGui::ColorConvertFloat4ToU32(ImVec4(c.x, c.y, c.z, c.w * alphaFactor));
}
inline ImU32 White(float alpha) { return ImGui::ColorConvertFloat4ToU32(ImVec4(1, 1, 1, alpha)); }

}  // namespace qor::launcher
