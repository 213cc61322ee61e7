#include "client/runtime/overlay/WorldText.h"

#include <algorithm>
#include <cmath>

#include "client/runtime/overlay/OverlayFonts.h"
#include "client/runtime/overlay/OverlayText.h"

namespace qor::client {
namespace {

constexpr float kTextSize = 22.0f;

}  // namespace

WorldTextPass::WorldTextPass(IGame& game, const WorldSettings& world, std::optional<uint16_t> ownId, ImVec2 display,
                             float bannerAlpha, WorldTextRules rules)
    : game_(game), world_(world), ownId_(ownId), display_(display), banner_(bannerAlpha), rules_(rules) {
  hasCamera_ = game_.GetCamera(camera_);
}

void WorldTextPass::DrawNameplate(uint16_t player, const std::string& name, float health) {
  if (!hasCamera_ || (!world_.showNames && !world_.showHealthBars)) return;
  const std::optional<Vec3> at = game_.GetRemotePlayerPosition(player);
  if (!at) return;
  ScreenPoint p;
  if (!ProjectPoint(camera_, Vec3{at->x, at->y, at->z + rules_.nameplateHeight}, p, rules_) ||
      !WithinMargin(p, rules_)) {
    return;
  }
  const std::optional<float> alpha = NameplateAlpha(p.distance, banner_, rules_);
  if (!alpha) return;
  const float x = p.x * display_.x;
  const float y = p.y * display_.y;
  if (world_.showNames) DrawNameText(x, y, name, *alpha);
  if (world_.showHealthBars) DrawHealthBar(x, y, health, *alpha);
}

void WorldTextPass::DrawServerLabels(ImVec2 display, const LabelData& label) {
  if (!hasCamera_ || label.text.empty()) return;
  const std::optional<Vec3> point = LabelPoint(
      label, ownId_, [&] { return game_.GetLocalPlayerState().position; },
      [&](uint16_t player) { return game_.GetRemotePlayerPosition(player); });
  if (!point) return;
  ScreenPoint p;
  if (!ProjectPoint(camera_, *point, p, rules_) || !WithinMargin(p, rules_)) return;
  const std::optional<float> alpha = LabelAlpha(p.distance, label.drawDistance, banner_, rules_);
  if (!alpha) return;
  DrawWorldText(p.x * display.x, p.y * display.y, label.text, label.colour, *alpha);
}

void DrawWorldText(float x, float y, std::string_view text, uint32_t colour, float alpha) {
  if (!(alpha > 0) || text.empty()) return;
  const ImFont* font = CurrentOverlayFonts().main;
  const ImVec2 size = TextSize(font, kTextSize, text);
  DrawOutlinedText(ImGui::GetBackgroundDrawList(), font, kTextSize,
                   ImVec2(std::round(x - size.x / 2), std::round(y - size.y / 2)), ColourOf(colour, alpha), alpha,
                   text);
}

void DrawNameText(float x, float y, std::string_view name, float alpha) {
  if (!(alpha > 0)) return;
  const ImFont* font = CurrentOverlayFonts().main;
  const ImVec2 size = TextSize(font, kTextSize, name);
  DrawOutlinedText(ImGui::GetBackgroundDrawList(), font, kTextSize,
                   ImVec2(std::round(x - size.x / 2), std::round(y - size.y)), Colour(255, 255, 255, alpha), alpha,
                   name);
}

void DrawHealthBar(float x, float y, float health, float alpha) {
  if (!(alpha > 0)) return;
  ImDrawList* list = ImGui::GetBackgroundDrawList();
  const float left = std::round(x - 32);
  const float top = std::round(y + 3);
  list->AddRectFilled(ImVec2(left, top), ImVec2(left + 64, top + 7), Colour(0, 0, 0, 0.6f * alpha));
  const float fraction = std::clamp(health / 100.0f, 0.0f, 1.0f);
  if (fraction > 0) {
    list->AddRectFilled(ImVec2(left + 1, top + 1), ImVec2(left + 1 + fraction * 62, top + 6),
                        ColourOf(HealthBarColour(health), alpha));
  }
}

}  // namespace qor::client
