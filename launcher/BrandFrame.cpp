#include "launcher/BrandFrame.h"

#include "shared/Logo.h"

namespace qor::launcher {

void BrandFrame::Draw() {
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->WorkPos);
  ImGui::SetNextWindowSize(viewport->WorkSize);
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus |
                                 ImGuiWindowFlags_NoBackground;
  if (ImGui::Begin("##brand", nullptr, flags)) {
    ImDrawList* list = ImGui::GetWindowDrawList();
    const ImVec2 minimum = viewport->WorkPos;
    const ImVec2 maximum(minimum.x + viewport->WorkSize.x, minimum.y + viewport->WorkSize.y);
    DrawCornerBrackets(list, minimum, maximum, 16.0f, 40.0f, IM_COL32(224, 160, 48, 255), 2.0f);
    const float logoSize = 160.0f;
    const ImVec2 centre((minimum.x + maximum.x) * 0.5f, (minimum.y + maximum.y) * 0.5f);
    DrawLogo(list, ImVec2(centre.x - logoSize * 0.5f, centre.y - logoSize * 0.75f), logoSize, 1.0f);
    const char* name = "TARVEX";
    ImGui::PushFont(fonts_.title);
    const ImVec2 textSize = ImGui::CalcTextSize(name);
    list->AddText(ImVec2(centre.x - textSize.x * 0.5f, centre.y + logoSize * 0.35f), IM_COL32(235, 235, 235, 255),
                  name);
    ImGui::PopFont();
  }
  ImGui::End();
}

}  // namespace qor::launcher
