#include "client/runtime/ConsoleWindow.h"

#include <imgui.h>

#include <string>
#include <vector>

#include "client/game/IGame.h"
#include "client/runtime/ChatHistory.h"
#include "client/runtime/ClientTexts.h"
#include "shared/Log.h"

namespace qor::client {

void ConsoleWindow::RunCommand(IGame* game) {
  const std::string line(command_.data());
  command_.fill(0);
  if (line.empty()) return;
  LogFormat("[debug] > {}", line);
  const bool known =
      game != nullptr && game->DebugCommand(line, [](std::string reply) { LogFormat("[debug] {}", reply); });
  if (!known) LogFormat("[debug] unknown command: {}", line);
}

void ConsoleWindow::Draw(IGame* game) {
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  ImGui::SetNextWindowPos(ImVec2(display.x * 0.02f, display.y * 0.03f), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowSize(ImVec2(display.x * 0.55f, display.y * 0.45f), ImGuiCond_FirstUseEver);
  ImGui::SetNextWindowBgAlpha(0.85f);
  // One identity in every language.
  const std::string title = std::string(Tr(ClientText::kConsoleTitle)) + "###qor_console";
  if (!ImGui::Begin(title.c_str(), &open_, ImGuiWindowFlags_NoCollapse)) {
    ImGui::End();
    return;
  }
  ImGui::SetNextItemWidth(-1);
  ImGui::InputTextWithHint("##filter", Tr(ClientText::kConsoleFilterHint), filter_.data(), filter_.size());
  // The command line keeps the bottom row.
  const ImVec2 linesSize(0, -ImGui::GetFrameHeightWithSpacing());
  if (ImGui::BeginChild("##lines", linesSize, ImGuiChildFlags_None, ImGuiWindowFlags_HorizontalScrollbar)) {
    const bool atBottom = ImGui::GetScrollY() >= ImGui::GetScrollMaxY() - 5.0f;
    const std::string_view filter(filter_.data());
    const std::vector<std::string> lines = GetRecentLogLines(1000);
    std::vector<const std::string*> shown;
    shown.reserve(lines.size());
    for (const std::string& line : lines) {
      if (PassesConsoleFilter(line, filter)) shown.push_back(&line);
    }
    ImGuiListClipper clipper;
    clipper.Begin(static_cast<int>(shown.size()));
    while (clipper.Step()) {
      for (int i = clipper.DisplayStart; i < clipper.DisplayEnd; ++i) {
        const std::string& line = *shown[static_cast<size_t>(i)];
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
  // A resource's window can take the console's name and its boxes any label; seeded with this object's address,
  // the command line's id is one no resource can give its own box, so their edit state is never shared.
  ImGui::PushID(this);
  ImGui::SetNextItemWidth(-1);
  if (ImGui::IsWindowAppearing()) ImGui::SetKeyboardFocusHere();
  if (ImGui::InputText("##command", command_.data(), command_.size(), ImGuiInputTextFlags_EnterReturnsTrue)) {
    RunCommand(game);
    ImGui::SetKeyboardFocusHere(-1);
  }
  ImGui::PopID();
  ImGui::End();
}

}  // namespace qor::client
