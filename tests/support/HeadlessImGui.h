#pragma once
// An ImGui context without a window or device, for tests that step through frames.

#include <imgui.h>

namespace qor::test {

// An ImGui context for the test's lifetime, with frames the test steps through.
class HeadlessImGui {
 public:
  explicit HeadlessImGui(ImVec2 display = ImVec2(1280, 720)) {
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    io.LogFilename = nullptr;
    io.DisplaySize = display;
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
  }
  ~HeadlessImGui() { ImGui::DestroyContext(); }
  void Begin(float dt = 1.0f / 60.0f) {
    ImGui::GetIO().DeltaTime = dt;
    ImGui::NewFrame();
  }
  void End() { ImGui::Render(); }
};

}  // namespace qor::test
