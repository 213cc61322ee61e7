#include "client/runtime/overlay/ConsoleWindow.h"

#include <imgui.h>

#include <string>
#include <vector>

#include "client/runtime/ClientTexts.h"
#include "client/runtime/overlay/ChatHistory.h"
#include "shared/Log.h"

namespace qor::client {

void ConsoleWindow::TakeNewLines() {
  LogLinesSince since = GetLogLinesSince(seen_);
  // More than the ring holds went since: the ring's lines are all there is.
  if (since.total - seen_ > since.lines.size()) lines_.clear();
  seen_ = since.total;
  if (since.lines.empty()) return;
  for (std::string& line : since.lines) lines_.push_back(std::move(line));
  while (lines_.size() > kLogRingSize) lines_.pop_front();
  shownStale_ = true;
}

const std::vector<size_t>& ConsoleWindow::Shown(const char* filter) {
  if (!shownStale_ && shownFilter_ == filter) return shown_;
  shownFilter_ = filter;
  shownStale_ = false;
  shown_.clear();
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (PassesConsoleFilter(lines_[i], shownFilter_)) shown_.push_back(i);
  }
  return shown_;
}

void ConsoleWindow::Draw() {
  TakeNewLines();
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.02f, display.y * 0.03f), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(display.x * 0.55f, display.y * 0.45f), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.85f);
  const std::string title = std::string(Tr(ClientText::kConsoleTitle)) + kWindowName;
  if (!ImGui::Begin(title.c_str(), &open_, ImGuiWindowFlags_NoCollapse)) {
    ImGui::End();
    return;
  }
  ImGui::SetNextItemWidth(-1);
  ImGui::InputTextWithHint("##filter", Tr(ClientText::kConsoleFilterHint), filter_.data(), filter_.size());
  if (ImGui::BeginChild("##lines", ImVec2(0, 0), ImGuiChildFlags_None, ImGuiWindowFlags_HorizontalScrollbar)) {
    const bool atBottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 5.0f;
    const std::vector<size_t>& shown = Shown(filter_.data());
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(shown.size()));
    while (clipper.Step()) {
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
        const std::string& line = lines_[shown[static_cast<size_t>(i)]];
        const ConsoleLineKind kind = ClassifyConsoleLine(line);
        if (kind == ConsoleLineKind::Error) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(1.0f, 0.45f, 0.4f, 1.0f));
        if (kind == ConsoleLineKind::Script) ImGui::PushStyleColor(ImGuiCol_Text, ImVec4(0.6f, 0.85f, 1.0f, 1.0f));
        ImGui::TextUnformatted(line.data(), line.data() + line.size());
        if (kind != ConsoleLineKind::Plain) ImGui::PopStyleColor();
      }
    }
    if (atBottom) ImGui::SetScrollHereY(1.0f);
  }
  ImGui::EndChild();
  ImGui::End();
}

}  // namespace qor::client
