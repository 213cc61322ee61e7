// The process's frame driver, run as the frame callback of the Present hooks.

#include <imgui.h>

#include "client/runtime/ClientOwners.h"
#include "client/runtime/ClientStartup.h"
#include "client/runtime/FrameDriver.h"
#include "shared/Logo.h"
#include "shared/ModuleDirectory.h"

namespace qor::client {

void DrawBrandMark() {
  constexpr float kMargin = 16.0f;
  constexpr float kLogoSize = 64.0f;
  ImDrawList* list = ImGui::GetForegroundDrawList();
  DrawLogo(list, ImVec2(kMargin, kMargin), kLogoSize, 1.0f);
  const float lineHeight = ImGui::GetFontSize();
  list->AddText(ImVec2(kMargin + kLogoSize + 12.0f, kMargin + (kLogoSize - lineHeight) / 2.0f),
                IM_COL32(242, 242, 242, 255), "Tarvex Multiplayer");
}

void OnFrame() {
  // Settings are read once by the init thread before any hook exists, so the first frame sees them whole.
  static FrameDriver driver(Owners().game.get(), CurrentClientSettings(),
                            GetModuleDirectory(ClientModule()) + L"\\cache\\resources", Owners());
  driver.RunFrame();
  // Until the overlay draws its own screens, the mark shows that the client draws on the game's frames.
  if (ImGui::GetCurrentContext() != nullptr) DrawBrandMark();
}

}  // namespace qor::client
