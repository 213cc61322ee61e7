// The launcher's screens drawn in a Dear ImGui context without a window: the test reads back the text the
// frame drew and clicks where it stands, with the master list served over loopback HTTP.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "launcher/LauncherApp.h"
#include "launcher/LauncherStyle.h"
#include "launcher/LauncherWidgets.h"
#include "shared/Settings.h"
#include "tests/peers/http_service/HttpServiceInfo.h"
#include "tests/peers/query_responder/QueryResponder.h"
#include "tests/support/HeadlessImGui.h"
#include "tests/support/TempFolder.h"

namespace qor::launcher {
namespace {

using namespace std::chrono_literals;
using namespace std::string_literals;

constexpr const char* kUpdateUrl = "http://127.0.0.1:9/qor-client.json";

// Where the default font drew `text` in the last frame: the top left of its first glyph, once per place.
std::vector<ImVec2> Drawn(std::string_view text) {
  const ImFont* font = ImGui::GetIO().Fonts->Fonts[0];
  std::vector<const ImFontGlyph*> glyphs;
  for (char c : text) {
    const ImFontGlyph* glyph = font->FindGlyphNoFallback(static_cast<ImWchar>(static_cast<unsigned char>(c)));
    if (glyph != nullptr && glyph->Visible) glyphs.push_back(glyph);
  }
  std::vector<ImVec2> found;
  const ImDrawData* data = ImGui::GetDrawData();
  if (data == nullptr || glyphs.empty()) return found;
  const int span = 4 * static_cast<int>(glyphs.size());  // four vertices a glyph, in the order drawn
  for (int l = 0; l < data->CmdListsCount; ++l) {
    const ImVector<ImDrawVert>& v = data->CmdLists[l]->VtxBuffer;
    for (int i = 0; i + span <= v.Size; ++i) {
      bool all = true;
      for (size_t k = 0; k < glyphs.size() && all; ++k) {
        const ImDrawVert& corner = v[i + 4 * static_cast<int>(k)];
        all = corner.uv.x == glyphs[k]->U0 && corner.uv.y == glyphs[k]->V0;
      }
      if (all) found.push_back(v[i].pos);
    }
  }
  return found;
}

class LauncherScreensTest : public testing::Test {
 protected:
  LauncherScreensTest() { WriteIniString(ini_, "launcher", "update_url", kUpdateUrl); }

  void Open(const std::string& masterUrl = "http://127.0.0.1:9/servers") {
    WriteIniString(ini_, "launcher", "master_url", masterUrl);
    LauncherAppOptions options;
    options.discordPipePrefix = R"(\\.\pipe\qor-screens-test-none-)";
    options.gameScan = [] { return false; };
    options.frameClock = [] { return 0.0; };
    options.steamRegistryKey = L"Software\\qor-tests\\no-steam";
    options.masterList.cycleInterval = 200ms;
    app_ = std::make_unique<LauncherApp>(folder_.path().wstring(), LauncherFonts{}, false, UpdaterOptions{}, options);
  }
  // One frame; a long one keeps two clicks apart from a double click.
  void Frame(float seconds = 1.0f / 60.0f) {
    imgui_.Begin(seconds);
    app_->Draw();
    imgui_.End();
  }
  bool FramesUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
      Frame();
      if (done()) return true;
      if (std::chrono::steady_clock::now() > end) return false;
      std::this_thread::sleep_for(10ms);
    }
  }
  void Click(ImVec2 at) {
    ImGuiIO& io = ImGui::GetIO();
    io.AddMousePosEvent(at.x + 2, at.y + 2);
    Frame();
    io.AddMouseButtonEvent(ImGuiMouseButton_Left, true);
    Frame();
    io.AddMouseButtonEvent(ImGuiMouseButton_Left, false);
    Frame();
    Frame(1.0f);
  }
  std::set<std::string> LauncherKeys() {
    std::wstring buffer(1 << 16, L'\0');
    const DWORD got = GetPrivateProfileStringW(L"launcher", nullptr, L"", buffer.data(),
                                               static_cast<DWORD>(buffer.size()), ini_.c_str());
    std::set<std::string> keys;
    for (size_t at = 0; at < got && buffer[at] != L'\0'; at = buffer.find(L'\0', at) + 1) {
      keys.insert(PathToUtf8(buffer.c_str() + at));
    }
    return keys;
  }

  qor::test::TempFolder folder_;
  std::wstring ini_ = (folder_.path() / "qor.ini").wstring();
  qor::test::HeadlessImGui imgui_;
  std::unique_ptr<LauncherApp> app_;
};

std::string ServeList(const std::string& name, const std::vector<std::string>& addresses) {
  std::string body = R"({"servers": [)";
  for (size_t i = 0; i < addresses.size(); ++i)
    body += (i ? ", " : "") + std::string(R"({"address": )") + addresses[i] + "}";
  body += "]}";
  const auto* info = testing::UnitTest::GetInstance()->current_test_info();
  const std::string path = std::string("screens/") + info->name() + "/" + name;
  qor::test::ServeFile(path, body);
  return qor::test::TestHttpService().Http("/" + path);
}

// Every "+" the internet tab offers is pressed: the entries whose address holds a line break or a NUL never
// reach a row, so none of them can add a key to qor.ini.
TEST_F(LauncherScreensTest, PlusOnEveryInternetRowAddsNoKeyToTheSettingsFile) {
  const std::string url = ServeList("servers.json", {
                                                        R"("127.0.0.1:1\r\nupdate_url=http://127.0.0.1:9/evil.json")",
                                                        R"("127.0.0.1:2\rupdate_url=http://127.0.0.1:9/evil.json")",
                                                        R"("127.0.0.1:3\nmaster_url=http://127.0.0.1:9/evil")",
                                                        R"("127.0.0.1:4\u0000update_url=x")",
                                                        R"("127.0.0.1:5")",
                                                    });
  Open(url);
  ASSERT_TRUE(FramesUntil([&] { return !app_->Servers().empty(); }));
  for (int i = 0; i < 10; ++i) {
    const std::vector<ImVec2> plus = Drawn("+");
    if (plus.empty()) break;
    Click(plus[0]);
  }
  EXPECT_TRUE(Drawn("+").empty());
  EXPECT_EQ(app_->Settings().favorites, (std::vector<std::string>{kDefaultFavorite, "127.0.0.1:5"}));

  app_.reset();
  EXPECT_EQ(LauncherKeys(), (std::set<std::string>{"update_url", "master_url", "edition", "de_path", "classic_path",
                                                   "last_address", "favorites", "favorite0", "favorite1"}));
  EXPECT_EQ(ReadIniString(ini_, "launcher", "update_url", ""), kUpdateUrl);
  EXPECT_EQ(ReadIniString(ini_, "launcher", "master_url", ""), url);
  EXPECT_EQ(LoadSettings(ini_).favorites, (std::vector<std::string>{kDefaultFavorite, "127.0.0.1:5"}));
}

// The master list is fetched again while a row is selected, in another order: the selection stays with its
// server, as the line under the table shows, and goes when the server leaves the list.
TEST_F(LauncherScreensTest, TheSelectionFollowsItsServerThroughARefreshedList) {
  const std::string a = "127.0.0.1:11", b = "127.0.0.1:12", c = "127.0.0.1:13";
  const std::string url = ServeList("servers.json", {'"' + a + '"', '"' + b + '"'});
  Open(url);
  ASSERT_TRUE(FramesUntil([&] { return app_->Servers().size() == 2; }));
  ASSERT_EQ(Drawn(b).size(), 1u);
  Click(Drawn(b)[0]);
  EXPECT_EQ(Drawn(b).size(), 2u) << "the row and the line under the table";

  ServeList("servers.json", {'"' + b + '"', '"' + c + '"', '"' + a + '"'});
  ASSERT_TRUE(FramesUntil([&] { return app_->Servers().size() == 3; }));
  EXPECT_EQ(Drawn(b).size(), 2u);
  EXPECT_EQ(Drawn(c).size(), 1u);
  EXPECT_EQ(Drawn(a).size(), 1u);

  ServeList("servers.json", {'"' + c + '"', '"' + a + '"'});
  ASSERT_TRUE(FramesUntil([&] { return app_->Servers().size() == 2; }));
  EXPECT_EQ(Drawn(c).size(), 1u);
  EXPECT_EQ(Drawn(a).size(), 1u);
}

// A server's name is shown as it stands, "##" and all: as a widget's label the rest would be taken for its id.
TEST_F(LauncherScreensTest, AServerNameIsDrawnWhole) {
  test::QueryResponder responder;
  test::ResponderPlan plan;
  plan.protocol = 35;
  plan.name = "Empire ## Bay";
  responder.SetPlan(plan);
  Open();
  app_->AddFavorite(responder.address());
  app_->ShowTab(kTabFavorites);
  EXPECT_TRUE(FramesUntil([&] { return !Drawn("Empire ## Bay").empty(); }));
}

// A server's name and tags that hold line breaks, a NUL and other control bytes: each is drawn whole on one
// line, the name also under the table once its row is selected.
TEST_F(LauncherScreensTest, ANameAndTagsWithControlBytesAreDrawnOnOneLine) {
  test::QueryResponder responder;
  test::ResponderPlan plan;
  plan.protocol = 35;
  plan.name = "Empire\nBay\0Lost\r\x01Heaven"s;
  plan.tags = "Qz\r\nJx,Vk\0Wq"s;
  responder.SetPlan(plan);
  Open();
  app_->AddFavorite(responder.address());
  app_->ShowTab(kTabFavorites);
  ASSERT_TRUE(FramesUntil([&] { return !Drawn("Empire").empty(); }));
  const auto onOneLine = [](std::vector<std::string> pieces, size_t times) {
    const std::vector<ImVec2> first = Drawn(pieces[0]);
    ASSERT_EQ(first.size(), times) << pieces[0];
    for (const std::string& piece : pieces) {
      const std::vector<ImVec2> at = Drawn(piece);
      ASSERT_EQ(at.size(), times) << piece;
      for (size_t i = 0; i < times; ++i) EXPECT_EQ(at[i].y, first[i].y) << piece;
    }
  };
  onOneLine({"Empire", "Bay", "Lost", "Heaven"}, 1);
  onOneLine({"Qz", "Jx"}, 1);
  onOneLine({"Vk", "Wq"}, 1);
  const std::vector<ImVec2> last = Drawn("Heaven");
  ASSERT_EQ(last.size(), 1u);
  Click(last[0]);
  onOneLine({"Empire", "Bay", "Lost", "Heaven"}, 2);
}

// A disabled button still shows that the mouse is over it, at its faded alpha: outline and arrow change.
TEST(LauncherWidgets, ADisabledButtonShowsItsHoverLook) {
  qor::test::HeadlessImGui imgui;
  const auto outlineColours = [&](bool enabled, ImVec2 mouse) {
    ImGui::GetIO().AddMousePosEvent(mouse.x, mouse.y);
    std::set<ImU32> colours;
    for (int frame = 0; frame < 2; ++frame) {
      imgui.Begin();
      ImGui::SetNextWindowPos(ImVec2(0, 0));
      ImGui::SetNextWindowSize(ImVec2(800, 700));
      ImGui::Begin("w", nullptr, ImGuiWindowFlags_NoDecoration);
      ImGui::SetCursorScreenPos(ImVec2(100, 100));
      StyledButton("##b", "PLAY", ImVec2(200, 40), false, enabled);
      ImDrawList* list = ImGui::GetWindowDrawList();
      colours.clear();
      for (const ImDrawVert& v : list->VtxBuffer) colours.insert(v.col);
      ImGui::End();
      imgui.End();
    }
    return colours;
  };
  const ImVec2 over(200, 120), away(600, 600);
  for (const bool enabled : {true, false}) {
    SCOPED_TRACE(enabled ? "enabled" : "disabled");
    const float f = enabled ? 1.0f : 0.4f;
    const std::set<ImU32> hovered = outlineColours(enabled, over);
    const std::set<ImU32> resting = outlineColours(enabled, away);
    EXPECT_TRUE(hovered.contains(ToU32(colour::kPillLine, f)));
    EXPECT_TRUE(hovered.contains(White(0.11f * f)));
    EXPECT_FALSE(resting.contains(ToU32(colour::kPillLine, f)));
    EXPECT_TRUE(resting.contains(White(0.07f * f)));
  }
}

}  // namespace
}  // namespace qor::launcher
