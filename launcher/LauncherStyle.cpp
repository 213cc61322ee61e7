#include "launcher/LauncherStyle.h"

namespace qor::launcher {

void ApplyLauncherStyle(ImGuiStyle& style) {
  ImGui::StyleColorsDark(&style);
  style.WindowPadding = ImVec2(36, 30);
  style.WindowRounding = 0;
  style.ChildRounding = 0;
  style.PopupRounding = 12;
  style.PopupBorderSize = 1;
  style.FramePadding = ImVec2(16, 10);
  style.FrameRounding = 12;
  style.FrameBorderSize = 1;
  style.ItemSpacing = ImVec2(10, 12);
  style.CellPadding = ImVec2(12, 9);
  style.ScrollbarSize = 8;
  style.ScrollbarRounding = 12;
  style.GrabRounding = 12;

  ImVec4* c = style.Colors;
  c[ImGuiCol_Text] = colour::kText;
  c[ImGuiCol_TextDisabled] = colour::kMuted;
  c[ImGuiCol_WindowBg] = colour::kBackground;
  c[ImGuiCol_ChildBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_PopupBg] = ImVec4(0.082f, 0.082f, 0.082f, 1);
  c[ImGuiCol_Border] = ImVec4(1, 1, 1, 0.1f);
  c[ImGuiCol_FrameBg] = ImVec4(0.082f, 0.082f, 0.082f, 1);
  c[ImGuiCol_FrameBgHovered] = ImVec4(0.11f, 0.11f, 0.11f, 1);
  c[ImGuiCol_FrameBgActive] = ImVec4(0.13f, 0.13f, 0.13f, 1);
  c[ImGuiCol_Button] = ImVec4(1, 1, 1, 0.07f);
  c[ImGuiCol_ButtonHovered] = ImVec4(1, 1, 1, 0.11f);
  c[ImGuiCol_ButtonActive] = ImVec4(1, 1, 1, 0.15f);
  c[ImGuiCol_Header] = ImVec4(0.84f, 0.16f, 0.16f, 0.16f);
  c[ImGuiCol_HeaderHovered] = ImVec4(1, 1, 1, 0.05f);
  c[ImGuiCol_HeaderActive] = ImVec4(0.84f, 0.16f, 0.16f, 0.26f);
  c[ImGuiCol_Separator] = ImVec4(1, 1, 1, 0.1f);
  c[ImGuiCol_CheckMark] = colour::kAccentHovered;
  c[ImGuiCol_SliderGrab] = colour::kAccent;
  c[ImGuiCol_ScrollbarBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_ScrollbarGrab] = ImVec4(1, 1, 1, 0.12f);
  c[ImGuiCol_ScrollbarGrabHovered] = ImVec4(1, 1, 1, 0.2f);
  c[ImGuiCol_ScrollbarGrabActive] = ImVec4(1, 1, 1, 0.26f);
  c[ImGuiCol_PlotHistogram] = colour::kAccentHovered;
  c[ImGuiCol_TableHeaderBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_TableBorderStrong] = ImVec4(1, 1, 1, 0.12f);
  c[ImGuiCol_TableBorderLight] = ImVec4(1, 1, 1, 0.07f);
  c[ImGuiCol_TableRowBg] = ImVec4(0, 0, 0, 0);
  c[ImGuiCol_TableRowBgAlt] = ImVec4(1, 1, 1, 0.02f);
  c[ImGuiCol_TextSelectedBg] = ImVec4(0.84f, 0.16f, 0.16f, 0.4f);
}

}  // namespace qor::launcher
