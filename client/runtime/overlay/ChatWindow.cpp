#include "client/runtime/overlay/ChatWindow.h"

#include <imgui.h>

#include "client/runtime/ClientTexts.h"
#include "client/runtime/input/InputCaptureOpeningKey.h"
#include "client/runtime/overlay/OverlayPlatform.h"
#include "client/runtime/overlay/OverlayText.h"

namespace qor::client {

void ChatWindow::PushLine(std::string text, uint32_t colour) {
  history_.Push(std::move(text), colour, ImGui::GetCurrentContext() != nullptr ? ImGui::GetTime() : 0.0);
}

void ChatWindow::Draw(bool inputWantedElsewhere, const Send& send, OverlayPlatform& platform) {
  const double now = ImGui::GetTime();
  const bool tDown = platform.KeyDown(kKeyT);
  if (tDown && !tDown_ && !open_ && !inputWantedElsewhere && platform.ForegroundIsOurs()) {
    open_ = true;
    framesSinceOpening_ = 0;
    // T types its letter too; whether that reaches the chat or the game, only the game window's messages tell.
    NameOpeningKey(kKeyT);
    ImGui::GetIO().InputQueueCharacters.resize(0);
    input_[0] = 0;
  }
  tDown_ = tDown;
  if (!history_.Visible(now, open_)) return;

  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const float L = ImGui::GetTextLineHeightWithSpacing();
  const float rows = static_cast<float>(history_.timings().shownLines);
  const float h = rows * L + (open_ ? 1.6f * L : 0.0f) + 16.0f;
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.015f, display.y * 0.62f - h), ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(display.x * 0.38f, h), ImGuiCond_Always);
  ImGui::SetNextWindowBgAlpha(open_ ? 0.35f : 0.0f);
  ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                           ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                           ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoFocusOnAppearing;
  if (!open_) flags |= ImGuiWindowFlags_NoInputs | ImGuiWindowFlags_NoNav;
  // Idle, the chat is its lines alone, without a frame around them.
  ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, open_ ? ImGui::GetStyle().WindowBorderSize : 0.0f);
  const bool shown = ImGui::Begin(kWindowName, nullptr, flags);
  ImGui::PopStyleVar();
  if (shown) {
    const std::vector<const ChatLine*> lines = history_.Shown();
    ImGui::SetCursorPosY(ImGui::GetCursorPosY() + (rows - static_cast<float>(lines.size())) * L);
    ImDrawList* list = ImGui::GetWindowDrawList();
    for (const ChatLine* line : lines) {
      const float alpha = static_cast<float>(history_.LineAlpha(*line, now, open_));
      const ImVec2 at = ImGui::GetCursorScreenPos();
      const char* begin = line->text.data();
      const char* end = begin + line->text.size();
      list->AddText(ImVec2(at.x + 1, at.y + 1), Colour(0, 0, 0, 0.8f * alpha), begin, end);
      list->AddText(at, ColourOf(line->colour, alpha), begin, end);
      ImGui::Dummy(ImVec2(0, ImGui::GetTextLineHeight()));
    }
    if (open_) {
      ImGui::Separator();
      // A resource's window can take the chat's name and its box the input's label; seeded with this object's
      // address, the input's id is one no resource can give its own box, so they never share an edit state.
      ImGui::PushID(this);
      if (framesSinceOpening_ == 0) ImGui::SetKeyboardFocusHere();
      ImGui::SetNextItemWidth(-1);
      const bool entered = ImGui::InputTextWithHint("##chat_input", Tr(ClientText::kChatHint), input_.data(),
                                                    input_.size(), ImGuiInputTextFlags_EnterReturnsTrue);
      ++framesSinceOpening_;
      if (entered) {
        if (input_[0] != 0) send(std::string(input_.data()));
        open_ = false;
      } else if (ImGui::IsKeyPressed(ImGuiKey_Escape, true)) {
        open_ = false;
      } else if (framesSinceOpening_ > 1 && !ImGui::IsItemActive()) {
        ImGui::SetKeyboardFocusHere(-1);
      }
      ImGui::PopID();
    }
  }
  ImGui::End();
}

}  // namespace qor::client
