#pragma once
// The input events waiting in the current ImGui context, as short texts: what the next frame will see.

#include <imgui.h>
#include <imgui_internal.h>

#include <cfloat>
#include <string>
#include <vector>

namespace qor::test {

inline std::vector<std::string> PendingImGuiEvents() {
  std::vector<std::string> texts;
  for (const ImGuiInputEvent& e : ImGui::GetCurrentContext()->InputEventsQueue) {
    switch (e.Type) {
      case ImGuiInputEventType_MousePos:
        texts.push_back(e.MousePos.PosX == -FLT_MAX && e.MousePos.PosY == -FLT_MAX
                            ? "mouse absent"
                            : "pos " + std::to_string(static_cast<int>(e.MousePos.PosX)) + "," +
                                  std::to_string(static_cast<int>(e.MousePos.PosY)));
        break;
      case ImGuiInputEventType_MouseButton:
        texts.push_back("button " + std::to_string(e.MouseButton.Button) + (e.MouseButton.Down ? " down" : " up"));
        break;
      case ImGuiInputEventType_MouseWheel:
        texts.push_back("wheel " + std::to_string(e.MouseWheel.WheelY));
        break;
      case ImGuiInputEventType_Key:
        texts.push_back("key " + std::to_string(static_cast<int>(e.Key.Key)) + (e.Key.Down ? " down" : " up"));
        break;
      case ImGuiInputEventType_Text:
        texts.push_back("char " + std::to_string(e.Text.Char));
        break;
      default:
        texts.push_back("other");
        break;
    }
  }
  return texts;
}

}  // namespace qor::test
