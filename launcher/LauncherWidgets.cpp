#include "launcher/LauncherWidgets.h"

#include <windows.h>
// after windows.h
#include <shellapi.h>

#include <algorithm>
#include <cmath>

#include "launcher/LauncherStyle.h"
#include "shared/Utf.h"

namespace qor::launcher {

std::string ToUpperUtf8(std::string_view text) {
  if (text.empty()) return std::string(text);
  std::wstring wide = Utf8ToWide(text);
  CharUpperBuffW(wide.data(), static_cast<DWORD>(wide.size()));
  return WideToUtf8(wide);
}

bool StyledButton(const char* id, const char* label, ImVec2 size, bool accent, bool enabled) {
  if (size.x <= 0) size.x = ImGui::GetContentRegionAvail().x;
  if (size.y <= 0) size.y = ImGui::GetFrameHeight();
  ImGui::BeginDisabled(!enabled);
  const bool pressed = ImGui::InvisibleButton(id, size);
  ImGui::EndDisabled();
  // Faded as it is, a disabled button still answers the mouse: the player sees it is the one meant.
  const bool hovered = ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled);
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImDrawList* list = ImGui::GetWindowDrawList();
  const float f = enabled ? 1.0f : 0.4f;
  const float radius = size.y * 0.5f;
  if (accent) {
    list->AddRectFilled(min, max, ToU32(hovered ? colour::kAccentHovered : colour::kAccent, f), radius);
  } else {
    list->AddRectFilled(min, max, White((hovered ? 0.11f : 0.07f) * f), radius);
    list->AddRect(min, max, hovered ? ToU32(colour::kPillLine, f) : White(0.1f * f), radius, 0, 1.0f);
  }
  const float r = (size.y - 10) * 0.5f;
  const ImVec2 centre(max.x - 5 - r, (min.y + max.y) * 0.5f);
  list->AddCircleFilled(centre, r, accent ? ToU32(colour::kBackground, f) : ToU32(colour::kAccent, f), 32);
  const ImVec4 arrow = accent ? colour::kError : colour::kText;
  const float w = 0.42f * r, h = 0.26f * r, thickness = std::max(0.13f * r, 1.5f);
  const ImVec2 dir = hovered ? ImVec2(0.70710678f, -0.70710678f) : ImVec2(1, 0);
  const ImVec2 perp(-dir.y, dir.x);
  const ImVec2 tip(centre.x + w * dir.x, centre.y + w * dir.y);
  const ImVec2 tail(centre.x - w * dir.x, centre.y - w * dir.y);
  const ImVec2 back(centre.x + (w - h) * dir.x, centre.y + (w - h) * dir.y);
  const ImU32 arrowColour = ToU32(arrow, f);
  list->AddLine(tail, tip, arrowColour, thickness);
  list->AddLine(ImVec2(back.x + h * perp.x, back.y + h * perp.y), tip, arrowColour, thickness);
  list->AddLine(ImVec2(back.x - h * perp.x, back.y - h * perp.y), tip, arrowColour, thickness);
  const ImVec2 textSize = ImGui::CalcTextSize(label);
  const ImU32 labelColour = accent ? White(f) : ToU32(ImVec4(0.95f, 0.95f, 0.95f, 1), f);
  list->AddText(ImVec2(min.x + std::max(0.425f * size.y, 18.0f), min.y + (size.y - textSize.y) * 0.5f), labelColour,
                label);
  return pressed && enabled;
}

bool SidebarItem(const char* label, bool selected) {
  const ImVec2 start = ImGui::GetCursorPos();
  ImGui::SetCursorPos(ImVec2(start.x + 16, start.y));
  const bool pressed = ImGui::InvisibleButton(label, ImVec2(218, 42));
  const bool hovered = ImGui::IsItemHovered();
  const ImVec2 min = ImGui::GetItemRectMin();
  const ImVec2 max = ImGui::GetItemRectMax();
  ImDrawList* list = ImGui::GetWindowDrawList();
  if (selected || hovered) {
    list->AddRectFilled(min, max, selected ? ToU32(colour::kPillFill) : White(0.05f), 21.0f);
  }
  const std::string upper = ToUpperUtf8(label);
  const ImVec2 textSize = ImGui::CalcTextSize(upper.c_str());
  const ImVec4 text = selected ? colour::kError : hovered ? colour::kText : colour::kMuted;
  list->AddText(ImVec2(min.x + 20, min.y + (42 - textSize.y) * 0.5f), ToU32(text), upper.c_str());
  ImGui::SetCursorPos(ImVec2(start.x, start.y + 42 + 4));
  return pressed;
}

bool ChipButton(const char* id, const char* label, ImU32 fill, ImU32 text) {
  const ImVec2 textSize = ImGui::CalcTextSize(label);
  const ImVec2 size(textSize.x + 30, textSize.y + 14);
  const bool pressed = ImGui::InvisibleButton(id, size);
  const ImVec2 min = ImGui::GetItemRectMin();
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(min, ImGui::GetItemRectMax(), fill, size.y * 0.5f);
  list->AddText(ImVec2(min.x + 15, min.y + 7), text, label);
  return pressed;
}

void TextLink(const char* text, const char* url) {
  const ImVec2 position = ImGui::GetCursorScreenPos();
  const ImVec2 size = ImGui::CalcTextSize(text);
  const bool over = ImGui::IsMouseHoveringRect(position, ImVec2(position.x + size.x, position.y + size.y));
  ImGui::TextColored(over ? colour::kError : colour::kMuted, "%s", text);
  if (!over) return;
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) {
    ShellExecuteW(nullptr, L"open", Utf8ToWide(url).c_str(), nullptr, nullptr, SW_SHOWNORMAL);
  }
}

}  // namespace qor::launcher
