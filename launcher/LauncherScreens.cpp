// The launcher window's screens: sidebar, server list, settings, status bar, and the full-window screens
// of the pack sync and the self-update. Sizes are pixels, not scaled by the DPI factor.
#include <windows.h>
// after windows.h
#include <commdlg.h>

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "launcher/LauncherApp.h"
#include "launcher/LauncherRules.h"
#include "launcher/LauncherStyle.h"
#include "launcher/LauncherTexts.h"
#include "launcher/LauncherWidgets.h"
#include "shared/LauncherClientContract.h"
#include "shared/Logo.h"
#include "shared/TextLookup.h"
#include "shared/Utf.h"

namespace qor::launcher {
namespace {

constexpr float kSidebarWidth = 250;
constexpr float kStatusHeight = 34;
constexpr const char* kSiteUrl = "https://tarvex.net";

std::string Upper(int id) { return ToUpperUtf8(Tr(id)); }

// Outside text is never a format string.
void Text(const std::string& text) { ImGui::TextUnformatted(text.c_str()); }
void Text(ImVec4 c, const std::string& text) {
  ImGui::PushStyleColor(ImGuiCol_Text, c);
  ImGui::TextUnformatted(text.c_str());
  ImGui::PopStyleColor();
}

// Pills under the name, cut at the first that would pass the cell's right edge.
void DrawTags(const std::vector<std::string>& tags, ImVec2 cellMin, float cellRight) {
  ImDrawList* list = ImGui::GetWindowDrawList();
  ImFont* font = ImGui::GetFont();
  const float size = ImGui::GetFontSize() * 0.78f;
  float x = cellMin.x;
  const float y = cellMin.y + ImGui::GetFontSize() + 6;
  for (const std::string& tag : tags) {
    const ImVec2 text = font->CalcTextSizeA(size, FLT_MAX, 0, tag.c_str());
    const ImVec2 max(x + text.x + 18, y + text.y + 6);
    if (max.x > cellRight) break;
    list->AddRectFilled(ImVec2(x, y), max, ToU32(colour::kPillFill), (text.y + 6) * 0.5f);
    list->AddRect(ImVec2(x, y), max, ToU32(colour::kPillLine), (text.y + 6) * 0.5f, 0, 1.0f);
    list->AddText(font, size, ImVec2(x + 9, y + 3), ToU32(colour::kText), tag.c_str());
    x = max.x + 5;
  }
}

// The bar of the full-window screens: its share, or a moving block while the total is unknown.
void ProgressBar(float fraction, bool indeterminate) {
  const ImVec2 min = ImGui::GetCursorScreenPos();
  const ImVec2 max(min.x + 520, min.y + 10);
  ImGui::Dummy(ImVec2(520, 10));
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddRectFilled(min, max, White(0.07f), 5);
  if (indeterminate) {
    const float t = static_cast<float>(std::fmod(ImGui::GetTime() * 0.6, 1.0));
    const float left = min.x + (520 + 160) * t - 160;
    list->PushClipRect(min, max, true);
    list->AddRectFilled(ImVec2(left, min.y), ImVec2(left + 160, max.y), ToU32(colour::kAccentHovered), 5);
    list->PopClipRect();
  } else if (fraction > 0) {
    list->AddRectFilled(min, ImVec2(min.x + 520 * std::min(fraction, 1.0f), max.y), ToU32(colour::kAccentHovered), 5);
  }
}

void ProgressTexts(uint64_t done, uint64_t total, int32_t filesDone, int32_t filesTotal) {
  ProgressBar(total == 0 ? 0.0f : static_cast<float>(static_cast<double>(done) / static_cast<double>(total)), false);
  Text(TrFormat(LauncherText::kMegabytesProgress, done / 1048576.0, total / 1048576.0));
  const std::string files = TrFormat(LauncherText::kFileProgress, std::min(filesDone + 1, filesTotal), filesTotal);
  ImGui::SameLine(520 - ImGui::CalcTextSize(files.c_str()).x);  // from the group's left edge
  Text(colour::kMuted, files);
}

// The group of the full-window screens, centred, with the logo above it.
void BeginCentredGroup(const std::string& title, const std::string& line, ImFont* titleFont) {
  const ImVec2 window = ImGui::GetWindowSize();
  const ImVec2 topLeft((window.x - 520) * 0.5f, window.y * 0.5f - 110);
  ImGui::SetCursorPos(topLeft);
  const ImVec2 screen = ImGui::GetCursorScreenPos();
  DrawLogo(ImGui::GetWindowDrawList(), ImVec2(screen.x, screen.y - 70), 56, 1.0f);
  ImGui::BeginGroup();
  ImGui::PushFont(titleFont);
  Text(title);
  ImGui::PopFont();
  Text(colour::kMuted, line);
  ImGui::Dummy(ImVec2(0, 16));
}

}  // namespace

bool LauncherApp::TabButton(const char* id, const char* label, bool active) {
  ImGui::PushID(id);
  const ImVec2 textSize = ImGui::CalcTextSize(label);
  const ImVec2 cursor = ImGui::GetCursorScreenPos();
  const bool hovered =
      ImGui::IsMouseHoveringRect(cursor, ImVec2(cursor.x + textSize.x + 30, cursor.y + textSize.y + 14));
  const ImU32 fill = active ? ToU32(colour::kPillFill) : White(hovered ? 0.11f : 0.07f);
  const bool pressed = ChipButton("##tab", label, fill, ToU32(active ? colour::kError : colour::kText));
  ImGui::PopID();
  return pressed;
}

void LauncherApp::Draw() {
  PollUpdater();
  const ImGuiViewport* viewport = ImGui::GetMainViewport();
  ImGui::SetNextWindowPos(viewport->Pos);
  ImGui::SetNextWindowSize(viewport->Size);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  const ImGuiWindowFlags flags = ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoResize | ImGuiWindowFlags_NoMove |
                                 ImGuiWindowFlags_NoScrollbar | ImGuiWindowFlags_NoCollapse |
                                 ImGuiWindowFlags_NoSavedSettings | ImGuiWindowFlags_NoBringToFrontOnFocus;
  ImGui::Begin("launcher", nullptr, flags);
  ImGui::PopStyleVar();
  if (PollDlcSync()) {
    DrawServerFiles(packSync_.Snapshot());
  } else if (const UpdaterStatus update = updater_.Snapshot();
             update.state == UpdaterState::Downloading || update.state == UpdaterState::RestartNeeded) {
    DrawUpdateScreen(update);
  } else {
    DrawSidebar();
    ImGui::SameLine(0, 0);
    ImGui::BeginChild("content", ImVec2(0, -kStatusHeight), ImGuiChildFlags_AlwaysUseWindowPadding);
    const ImVec2 min = ImGui::GetWindowPos();
    const ImVec2 max(min.x + ImGui::GetWindowWidth(), min.y + ImGui::GetWindowHeight());
    DrawCornerBrackets(ImGui::GetWindowDrawList(), min, max, 12, 22, ToU32(colour::kBrackets), 2);
    if (screen_ == kScreenSettings) {
      DrawSettings();
    } else {
      DrawServerList();
    }
    ImGui::EndChild();
    ImGui::SetCursorPos(ImVec2(0, ImGui::GetWindowHeight() - kStatusHeight));
    DrawStatusBar();
  }
  ImGui::End();
}

void LauncherApp::DrawSidebar() {
  ImGui::PushStyleColor(ImGuiCol_ChildBg, colour::kSidebar);
  ImGui::PushStyleVar(ImGuiStyleVar_WindowPadding, ImVec2(0, 0));
  ImGui::BeginChild("sidebar", ImVec2(kSidebarWidth, -kStatusHeight), false, ImGuiWindowFlags_NoScrollbar);
  ImGui::PopStyleVar();
  ImGui::PopStyleColor();
  const ImVec2 origin = ImGui::GetWindowPos();
  const float height = ImGui::GetWindowHeight();
  ImDrawList* list = ImGui::GetWindowDrawList();
  list->AddLine(ImVec2(origin.x + 249, origin.y), ImVec2(origin.x + 249, origin.y + height), White(0.06f), 1);
  DrawLogo(list, ImVec2(origin.x + 24, origin.y + 28), 44, 1.0f);

  ImGui::SetCursorPos(ImVec2(80, 31));
  ImGui::PushFont(fonts_.subtitle);
  Text("Tarve");
  ImGui::SameLine(0, 0);
  Text(colour::kAccentHovered, "x");
  ImGui::PopFont();
  ImGui::SetCursorPos(ImVec2(81, ImGui::GetCursorPosY() - 8));
  Text(colour::kMuted, "Tarvex Multiplayer");

  ImGui::SetCursorPos(ImVec2(0, 132));
  if (SidebarItem(Tr(LauncherText::kServers), screen_ == kScreenServers)) ShowScreen(kScreenServers);
  if (SidebarItem(Tr(LauncherText::kSettings), screen_ == kScreenSettings)) ShowScreen(kScreenSettings);

  ImGui::SetCursorPos(ImVec2(28, height - 196));
  Text(colour::kMuted, Upper(LauncherText::kYouPlayAs));
  ImGui::SetCursorPosX(28);
  ImGui::PushFont(fonts_.bold);
  Text(settings_.nick);
  ImGui::PopFont();

  ImGui::SetCursorPos(ImVec2(20, height - 112));
  if (StyledButton("##single", Upper(LauncherText::kSinglePlayer).c_str(), ImVec2(210, 44), false, true)) {
    Play("", kDefaultServerPort);
  }
  if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", Tr(LauncherText::kSinglePlayerTooltip));

  ImGui::SetCursorPos(ImVec2(28, height - 50));
  TextLink("Discord", kCommunityInviteUrl);
  ImGui::SameLine(0, 22);
  TextLink(kWebDomain, kSiteUrl);
  ImGui::EndChild();
}

void LauncherApp::DrawServerList() {
  ImGui::PushFont(fonts_.title);
  Text(Upper(LauncherText::kServers));
  ImGui::PopFont();
  ImGui::Spacing();

  const ImGuiStyle& style = ImGui::GetStyle();
  const std::string favoriteLabel = Upper(LauncherText::kAddFavorite);
  const std::string connectLabel = Upper(LauncherText::kConnect);
  const float favoriteWidth = ImGui::CalcTextSize(favoriteLabel.c_str()).x + ImGui::GetFrameHeight() + 34;
  const float connectWidth = ImGui::CalcTextSize(connectLabel.c_str()).x + ImGui::GetFrameHeight() + 34;
  ImGui::SetNextItemWidth(ImGui::GetContentRegionAvail().x - favoriteWidth - connectWidth - 2 * style.ItemSpacing.x);
  const bool entered = ImGui::InputTextWithHint("##address", Tr(LauncherText::kAddressHint), addressText_,
                                                sizeof addressText_, ImGuiInputTextFlags_EnterReturnsTrue);
  std::string host;
  uint16_t port = kDefaultServerPort;
  const bool valid = ParseHostPort(addressText_, host, port);
  ImGui::SameLine();
  if (StyledButton("##favorite", favoriteLabel.c_str(), ImVec2(favoriteWidth, 0), false, valid)) {
    AddFavorite(addressText_);
    tab_ = kTabFavorites;
    selected_.reset();
    RefreshServers();
  }
  ImGui::SameLine();
  if (StyledButton("##connect", connectLabel.c_str(), ImVec2(connectWidth, 0), true, valid) || (entered && valid)) {
    settings_.lastAddress = addressText_;
    Play(host, port);
  }

  ImGui::Spacing();
  const MasterListSnapshot master = masterList_.Snapshot();
  if (tab_ == kTabInternet && master.generation != listGenerationSeen_) {
    listGenerationSeen_ = master.generation;
    serverQuery_.SetAddresses(master.addresses);
  }
  const float rowY = ImGui::GetCursorPosY();
  ImGui::PushID("internet");
  if (TabButton("##tab", Upper(LauncherText::kInternetTab).c_str(), tab_ == kTabInternet)) ShowTab(kTabInternet);
  ImGui::PopID();
  ImGui::SameLine(0, 8);
  ImGui::PushID("favorites");
  if (TabButton("##tab", Upper(LauncherText::kFavoritesTab).c_str(), tab_ == kTabFavorites)) ShowTab(kTabFavorites);
  ImGui::PopID();
  if (tab_ == kTabInternet) {
    ImGui::SameLine(0, 18);
    ImGui::SetCursorPosY(rowY + 7);
    if (master.state == kMasterListFailed) {
      Text(colour::kError, TrFormat(LauncherText::kListUnavailable, master.error));
    } else if (master.state == kMasterListLoading) {
      Text(colour::kMuted, Tr(LauncherText::kListLoading));
    } else if (master.addresses.empty()) {
      Text(colour::kMuted, Tr(LauncherText::kListEmpty));
    } else {
      ImGui::NewLine();
    }
  }
  const std::string refreshLabel = Upper(LauncherText::kRefresh);
  const ImVec2 refreshText = ImGui::CalcTextSize(refreshLabel.c_str());
  const float contentWidth = ImGui::GetWindowContentRegionMax().x - ImGui::GetWindowContentRegionMin().x;
  ImGui::SetCursorPos(ImVec2(contentWidth - (refreshText.x + 30) + style.WindowPadding.x, rowY));
  ImGui::PushID("refresh");
  const ImVec2 at = ImGui::GetCursorScreenPos();
  const bool refreshHovered =
      ImGui::IsMouseHoveringRect(at, ImVec2(at.x + refreshText.x + 30, at.y + refreshText.y + 14));
  if (ChipButton("##refresh", refreshLabel.c_str(), White(refreshHovered ? 0.11f : 0.07f), ToU32(colour::kText))) {
    if (tab_ == kTabInternet) masterList_.Refresh();
    serverQuery_.RequestRefresh();
  }
  ImGui::PopID();

  DrawServerRows(serverQuery_.Snapshot());
}

void LauncherApp::DrawServerRows(const std::vector<ServerInfo>& rows) {
  const ImGuiTableFlags flags =
      ImGuiTableFlags_RowBg | ImGuiTableFlags_BordersInnerH | ImGuiTableFlags_PadOuterX | ImGuiTableFlags_ScrollY;
  int removeAt = -1;
  std::string addAddress;
  // The rows are replaced whenever the master list changes: the selection is found again in each frame's rows.
  const RowAddress addressOf = [&rows](size_t i) { return std::string_view(rows[i].address); };
  int selectedRow = -1;
  if (selected_) {
    selectedRow = FindSelectedRow(*selected_, rows.size(), addressOf);
    if (selectedRow < 0) selected_.reset();
  }
  if (ImGui::BeginTable("servers", 6, flags, ImVec2(0, ImGui::GetContentRegionAvail().y - 70))) {
    ImGui::TableSetupScrollFreeze(0, 1);
    ImGui::TableSetupColumn(Tr(LauncherText::kColumnName), ImGuiTableColumnFlags_WidthStretch);
    ImGui::TableSetupColumn(Tr(LauncherText::kColumnAddress), ImGuiTableColumnFlags_WidthFixed, 190);
    ImGui::TableSetupColumn(Tr(LauncherText::kColumnWorld), ImGuiTableColumnFlags_WidthFixed, 150);
    ImGui::TableSetupColumn(Tr(LauncherText::kColumnPlayers), ImGuiTableColumnFlags_WidthFixed, 90);
    ImGui::TableSetupColumn(Tr(LauncherText::kColumnPing), ImGuiTableColumnFlags_WidthFixed, 60);
    ImGui::TableSetupColumn("", ImGuiTableColumnFlags_WidthFixed, 30);
    ImGui::PushStyleColor(ImGuiCol_Text, colour::kMuted);
    ImGui::TableHeadersRow();
    ImGui::PopStyleColor();
    for (int i = 0; i < static_cast<int>(rows.size()); ++i) {
      const ServerInfo& row = rows[static_cast<size_t>(i)];
      const bool answered = row.status == kQueryAnswered;
      const RowFit fit = FitOfRow(row.status, row.protocol, row.edition, settings_.edition);
      std::string host;
      uint16_t port = kDefaultServerPort;
      const bool parses = ParseHostPort(row.address, host, port);
      const std::vector<std::string> tags = answered ? SplitTags(OneLine(row.tags)) : std::vector<std::string>();
      ImGui::PushID(i);
      ImGui::TableNextRow(ImGuiTableRowFlags_None, tags.empty() ? 40.0f : 60.0f);
      ImGui::TableSetColumnIndex(0);
      const ImVec2 cellMin = ImGui::GetCursorScreenPos();
      const float cellRight = cellMin.x + ImGui::GetContentRegionAvail().x;
      // The name is drawn as text beside an empty selectable: a "##" in it is shown, never read as an id.
      const std::string name = row.status == kQueryQuerying        ? Tr(LauncherText::kQuerying)
                               : answered                          ? OneLine(row.name)
                               : row.status == kQueryNotResponding ? Tr(LauncherText::kNotResponding)
                                                                   : Tr(LauncherText::kInvalidAddress);
      if (ImGui::Selectable("##row", selectedRow == i,
                            ImGuiSelectableFlags_SpanAllColumns | ImGuiSelectableFlags_AllowDoubleClick |
                                ImGuiSelectableFlags_AllowOverlap,
                            ImVec2(0, tags.empty() ? 24.0f : 46.0f))) {
        selected_ = SelectionOf(static_cast<size_t>(i), addressOf);
        selectedRow = i;
        if (ImGui::IsMouseDoubleClicked(ImGuiMouseButton_Left) && fit == RowFit::Compatible && parses) {
          Play(host, port);
        }
      }
      ImGui::SameLine(0, 0);
      ImGui::SetCursorScreenPos(cellMin);
      Text(answered ? colour::kText : colour::kMuted, name);
      if (fit == RowFit::OtherGameVersion || fit == RowFit::OtherModVersion) {
        ImGui::SameLine(0, 0);
        Text(colour::kError, std::string("  ") + Tr(fit == RowFit::OtherGameVersion ? LauncherText::kOtherGameVersion
                                                                                    : LauncherText::kOtherModVersion));
      }
      if (!tags.empty()) DrawTags(tags, cellMin, cellRight);

      ImGui::TableSetColumnIndex(1);
      Text(colour::kMuted, row.address);
      ImGui::TableSetColumnIndex(2);
      if (answered) {
        Text(colour::kMuted, Tr(row.world == 2 ? LauncherText::kWorldWinter : LauncherText::kWorldSummer));
      }
      ImGui::TableSetColumnIndex(3);
      if (answered) ImGui::Text("%u / %u", unsigned{row.players}, unsigned{row.maxPlayers});
      ImGui::TableSetColumnIndex(4);
      if (row.hasPing) {
        const ImVec4 c = row.ping < 80 ? colour::kGood : row.ping < 160 ? colour::kText : colour::kError;
        Text(c, std::to_string(row.ping));
      }
      ImGui::TableSetColumnIndex(5);
      if (tab_ == kTabFavorites) {
        if (ImGui::SmallButton("x")) removeAt = i;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", Tr(LauncherText::kRemoveFavorite));
      } else if (std::find(settings_.favorites.begin(), settings_.favorites.end(), row.address) ==
                 settings_.favorites.end()) {
        if (ImGui::SmallButton("+")) addAddress = row.address;
        if (ImGui::IsItemHovered()) ImGui::SetTooltip("%s", Tr(LauncherText::kAddFavorite));
      }
      ImGui::PopID();
    }
    ImGui::EndTable();
  }
  if (removeAt >= 0) RemoveFavorite(static_cast<size_t>(removeAt));
  if (!addAddress.empty()) AddFavorite(addAddress);

  const bool selected = selectedRow >= 0 && selected_.has_value();  // a removal clears it
  bool playable = false;
  std::string host;
  uint16_t port = kDefaultServerPort;
  const ImVec2 bottom = ImGui::GetCursorPos();
  if (selected) {
    const ServerInfo& row = rows[static_cast<size_t>(selectedRow)];
    ImGui::SetCursorPos(ImVec2(bottom.x, bottom.y + (52 - ImGui::GetTextLineHeight()) * 0.5f));
    Text(colour::kMuted, row.status == kQueryAnswered ? OneLine(row.name) : row.address);
    playable = FitOfRow(row.status, row.protocol, row.edition, settings_.edition) == RowFit::Compatible &&
               ParseHostPort(row.address, host, port);
  }
  ImGui::SetCursorPos(ImVec2(ImGui::GetWindowWidth() - ImGui::GetStyle().WindowPadding.x - 220, bottom.y));
  ImGui::PushFont(fonts_.bold);
  if (StyledButton("##play", Upper(LauncherText::kPlay).c_str(), ImVec2(220, 52), true, playable && !IsGameRunning())) {
    Play(host, port);
  }
  ImGui::PopFont();
}

void LauncherApp::DrawSettings() {
  ImGui::PushFont(fonts_.title);
  Text(Upper(LauncherText::kSettings));
  ImGui::PopFont();
  ImGui::Spacing();
  const auto caption = [](int id) {
    ImGui::AlignTextToFramePadding();
    Text(colour::kMuted, Tr(id));
    ImGui::SameLine(230);
  };

  caption(LauncherText::kLanguage);
  ImGui::SetNextItemWidth(320);
  if (ImGui::BeginCombo("##language", CurrentLanguageName())) {
    for (const Language& language : LanguageList()) {
      const bool current = settings_.language == language.code;
      if (ImGui::Selectable(language.nativeName, current) && !current) {
        settings_.language = language.code;
        SetLanguage(settings_.language);
        SetStatus("", false);
        Save();
      }
    }
    ImGui::EndCombo();
  }

  caption(LauncherText::kNickname);
  ImGui::SetNextItemWidth(320);
  if (ImGui::InputText("##nick", nickText_, sizeof nickText_)) SetNick(nickText_);

  caption(LauncherText::kGameVersion);
  if (ImGui::RadioButton("Definitive Edition", settings_.edition == kEditionDefinitive)) {
    settings_.edition = kEditionDefinitive;
    Save();
  }
  ImGui::SameLine();
  ImGui::BeginDisabled();
  ImGui::RadioButton("Classic", settings_.edition == kEditionClassic);
  ImGui::EndDisabled();
  if (ImGui::IsItemHovered(ImGuiHoveredFlags_AllowWhenDisabled)) {
    ImGui::SetTooltip("%s", Tr(LauncherText::kClassicInDevelopment));
  }

  caption(LauncherText::kGame);
  const std::string& path = EditionPath();
  ImGui::PushTextWrapPos(ImGui::GetWindowWidth() - 40);
  if (path.empty()) {
    Text(colour::kError, Tr(LauncherText::kGameNotFound));
  } else {
    Text(colour::kText, path);
  }
  ImGui::PopTextWrapPos();
  ImGui::SetCursorPosX(230);
  const std::string findLabel = Upper(LauncherText::kFindAutomatically);
  const std::string pickLabel = Upper(LauncherText::kChooseManually);
  const float extra = ImGui::GetFrameHeight() + 34;
  if (StyledButton("##find", findLabel.c_str(), ImVec2(ImGui::CalcTextSize(findLabel.c_str()).x + extra, 0), false,
                   true)) {
    FindGame(true);
  }
  ImGui::SameLine();
  if (StyledButton("##pick", pickLabel.c_str(), ImVec2(ImGui::CalcTextSize(pickLabel.c_str()).x + extra, 0), false,
                   true)) {
    PickGameFile();
  }
}

void LauncherApp::PickGameFile() {
  wchar_t name[260] = {};
  OPENFILENAMEW dialog{};
  dialog.lStructSize = sizeof dialog;
  dialog.lpstrFilter = L"Mafia II (*.exe)\0*.exe\0";
  dialog.lpstrFile = name;
  dialog.nMaxFile = 260;
  dialog.Flags = OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_NOCHANGEDIR;
  if (GetOpenFileNameW(&dialog)) SetGamePath(WideToUtf8(name));
}

void LauncherApp::DrawStatusBar() {
  ImGui::PushStyleColor(ImGuiCol_ChildBg, colour::kBackground);
  ImGui::BeginChild("status", ImVec2(0, kStatusHeight), false, ImGuiWindowFlags_NoScrollbar);
  ImGui::PopStyleColor();
  const ImVec2 origin = ImGui::GetWindowPos();
  const float width = ImGui::GetWindowWidth();
  ImGui::GetWindowDrawList()->AddLine(origin, ImVec2(origin.x + width, origin.y), White(0.08f), 1);
  ImGui::SetCursorPos(ImVec2(20, 7));
  if (IsGameRunning()) {
    Text(colour::kGood, Tr(LauncherText::kGameRunning));
  } else if (!status_.empty()) {
    Text(statusIsError_ ? colour::kError : colour::kMuted, status_);
  } else {
    ImGui::NewLine();
  }
  const std::string version =
      TrFormat(LauncherText::kVersionAndProtocol,
               launcherVersion_.empty() ? std::string("dev") : "v" + launcherVersion_, kProtocolVersion);
  ImGui::SameLine(width - 20 - ImGui::CalcTextSize(version.c_str()).x);
  ImGui::SetCursorPosY(7);
  Text(colour::kMuted, version);
  ImGui::EndChild();
}

void LauncherApp::DrawUpdateScreen(const UpdaterStatus& status) {
  BeginCentredGroup(Upper(LauncherText::kUpdateTitle), "Tarvex " + status.remoteVersion, fonts_.title);
  if (status.state == UpdaterState::RestartNeeded) {
    ProgressBar(1.0f, false);
    Text(Tr(LauncherText::kRestarting));
  } else {
    ProgressTexts(status.bytesDone, status.bytesTotal, status.filesDone, status.filesTotal);
  }
  ImGui::Dummy(ImVec2(0, 8));
  Text(colour::kMuted, Tr(LauncherText::kUpdateNote));
  ImGui::EndGroup();
}

void LauncherApp::DrawServerFiles(const DlcStatus& status) {
  BeginCentredGroup(Upper(LauncherText::kServerFilesTitle), pendingHost_ + ":" + std::to_string(pendingPort_),
                    fonts_.title);
  if (status.state == DlcState::Downloading) {
    ProgressTexts(status.bytesDone, status.bytesTotal, status.filesDone, status.filesTotal);
  } else {
    ProgressBar(0, true);
    Text(Tr(status.state == DlcState::Checking ? LauncherText::kPackChecking : LauncherText::kPackConnecting));
  }
  ImGui::Dummy(ImVec2(0, 8));
  ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + 520);
  Text(colour::kMuted, Tr(LauncherText::kPackNote));
  ImGui::PopTextWrapPos();
  ImGui::Dummy(ImVec2(0, 8));
  if (ImGui::Button(Tr(LauncherText::kCancel), ImVec2(160, 0))) {
    packSync_.Cancel();
    serverFilesShown_ = false;
  }
  ImGui::EndGroup();
}

}  // namespace qor::launcher
