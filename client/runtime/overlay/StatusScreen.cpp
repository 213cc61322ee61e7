#include "client/runtime/overlay/StatusScreen.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "client/runtime/overlay/OverlayFonts.h"
#include "client/runtime/overlay/OverlayPlatform.h"
#include "client/runtime/overlay/OverlayRules.h"
#include "client/runtime/overlay/OverlayText.h"
#include "shared/AsciiText.h"
#include "shared/Logo.h"

namespace qor::client {
namespace {

constexpr std::string_view kBrand = "Tarvex";
constexpr std::string_view kLongTitle = "TARVEX MULTIPLAYER";
constexpr std::string_view kDots = "...";

float Centred(float width, float display) { return std::round((display - width) / 2.0f); }

void DrawStatusContent(ImDrawList* list, ImVec2 display, std::string_view title, std::string_view detail, float alpha,
                       float progress, std::string_view webDomain) {
  const OverlayFonts& fonts = CurrentOverlayFonts();
  const float W = display.x;
  const float H = display.y;
  const float A = alpha;

  list->AddRectFilled(ImVec2(0, 0), display, Colour(11, 11, 11, A));
  const ImU32 clear = Colour(72, 14, 12, 0);
  const ImU32 glow = Colour(72, 14, 12, 0.45f * A);
  list->AddRectFilledMultiColor(ImVec2(0, H / 2), display, clear, clear, glow, glow);

  const float inset = std::round(H * 0.035f);
  const float length = std::round(H * 0.06f);
  DrawCornerBrackets(list, ImVec2(0, 0), display, inset, length, Colour(233, 220, 195, 0.55f * A), 3.0f);

  constexpr float kLogo = 116.0f;
  const float logoY = std::round(H / 2 - 200);
  DrawLogo(list, ImVec2(std::round((W - kLogo) / 2), logoY), kLogo, A);

  constexpr float kTitleSize = 76.0f;
  const std::string_view head = kBrand.substr(0, kBrand.size() - 1);
  const std::string_view last = kBrand.substr(kBrand.size() - 1);
  const ImVec2 brandSize = TextSize(fonts.title, kTitleSize, kBrand);
  const float brandX = Centred(brandSize.x, W);
  const float brandY = logoY + kLogo + 26;
  list->AddText(fonts.title, kTitleSize, ImVec2(brandX, brandY), Colour(242, 242, 242, A), head.data(),
                head.data() + head.size());
  list->AddText(fonts.title, kTitleSize, ImVec2(brandX + TextSize(fonts.title, kTitleSize, head).x, brandY),
                Colour(220, 47, 44, A), last.data(), last.data() + last.size());

  constexpr float kLabelSize = 18.0f;
  const float longY = brandY + brandSize.y + 10;
  DrawSpacedText(list, fonts.label, kLabelSize,
                 ImVec2(Centred(SpacedTextWidth(fonts.label, kLabelSize, kLongTitle, 4), W), longY),
                 Colour(255, 138, 131, A), kLongTitle, 4);

  constexpr float kMainSize = 22.0f;
  const float statusY = longY + 18 + 56;
  const float statusX = Centred(TextSize(fonts.main, kMainSize, title).x, W);
  std::string status(title);
  status.append(kDots.substr(0, static_cast<size_t>(StatusDotCount(ImGui::GetTime()))));
  list->AddText(fonts.main, kMainSize, ImVec2(statusX, statusY), Colour(242, 242, 242, 0.92f * A), status.data(),
                status.data() + status.size());

  if (!detail.empty()) {
    constexpr float kDetailSize = 17.6f;
    list->AddText(fonts.main, kDetailSize,
                  ImVec2(Centred(TextSize(fonts.main, kDetailSize, detail).x, W), statusY + 34),
                  Colour(160, 160, 160, A), detail.data(), detail.data() + detail.size());
  }

  if (progress >= 0) {
    const float width = std::max(360.0f, brandSize.x);
    const float x = Centred(width, W);
    const float y = statusY + 72;
    list->AddRectFilled(ImVec2(x, y), ImVec2(x + width, y + 3), Colour(255, 255, 255, 0.1f * A));
    const float filled = width * std::clamp(progress, 0.0f, 1.0f);
    if (filled > 0) list->AddRectFilled(ImVec2(x, y), ImVec2(x + filled, y + 3), Colour(200, 32, 31, A));
  }

  const std::string footer = AsciiUpper(webDomain);
  DrawSpacedText(list, fonts.label, 15.3f, ImVec2(length / 2 + inset, H - inset - length / 2 - 18),
                 Colour(196, 196, 196, 0.6f * A), footer, 3);
}

}  // namespace

void DrawLoadingScreen(std::string_view title, std::string_view detail, float alpha, float progress,
                       std::string_view webDomain) {
  if (!(alpha > 0)) return;
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  // A window of its own rather than the foreground: the console and the chat must be able to lie above it.
  ImGui::SetNextWindowPos(ImVec2(0, 0), ImGuiCond_Always);
  ImGui::SetNextWindowSize(display, ImGuiCond_Always);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0.0f);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowRounding, 0.0f);
  const bool shown = ImGui::Begin(kStatusScreenWindow, nullptr,
                                  ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav |
                                      ImGuiWindowFlags_NoBackground | ImGuiWindowFlags_NoSavedSettings |
                                      ImGuiWindowFlags_NoFocusOnAppearing | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                      ImGuiWindowFlags_NoMove);
  ImGui::PopStyleVar(3);
  if (shown) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    list->PushClipRectFullScreen();
    DrawStatusContent(list, display, title, detail, alpha, progress, webDomain);
    list->PopClipRect();
  }
  ImGui::End();
}

void DrawBrandLine(float alpha, bool captured, std::string_view webDomain, const std::string& webSite,
                   OverlayPlatform& platform) {
  if (!(alpha > 0)) return;
  const OverlayFonts& fonts = CurrentOverlayFonts();
  ImDrawList* list = ImGui::GetForegroundDrawList();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  constexpr float kSize = 14.4f;
  const float w = SpacedTextWidth(fonts.label, kSize, webDomain, 2);
  const float x0 = std::round((display.x - w) / 2);
  const float y0 = display.y - kSize - 8;
  const ImVec2 mouse = ImGui::GetIO().MousePos;
  const bool hovered =
      captured && mouse.x >= x0 - 6 && mouse.x <= x0 + w + 6 && mouse.y >= y0 - 4 && mouse.y <= y0 + kSize + 4;
  const ImU32 colour = hovered ? Colour(255, 138, 131, alpha) : Colour(220, 220, 220, 0.45f * alpha);
  DrawSpacedText(list, fonts.label, kSize, ImVec2(x0, y0), colour, webDomain, 2);
  if (!hovered) return;
  list->AddLine(ImVec2(x0, y0 + 16.4f), ImVec2(x0 + w, y0 + 16.4f), colour, 1.0f);
  ImGui::SetMouseCursor(ImGuiMouseCursor_Hand);
  if (ImGui::IsMouseClicked(ImGuiMouseButton_Left)) platform.OpenWebSite(webSite);
}

}  // namespace qor::client
