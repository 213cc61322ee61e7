// The overlay's frame cost on the render thread: 100 streamed remote players with nameplates and health bars,
// 200 3D labels (half from the server, half from scripts, a quarter riding on players), 10 chat lines and 20
// resources each drawing a little immediate-mode UI; against the floor of drawing the same texts and shapes with
// ImGui directly in the same run. Not a test: tools/bench-overlay runs it.
// Usage: qor_overlay_bench [rounds]

#include <imgui.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>

#include "client/runtime/overlay/OverlayFontsWin32.h"
#endif

#include "client/net/NetClient.h"
#include "client/runtime/overlay/Overlay.h"
#include "client/runtime/overlay/OverlayFonts.h"
#include "client/runtime/overlay/OverlayText.h"
#include "client/runtime/overlay/WorldProjection.h"
#include "tests/overlay/OverlayHarness.h"
#include "tests/peers/game_server/GameServerWire.h"

namespace {

namespace w = qor::test::wire;
using namespace qor;
using namespace qor::client;

constexpr int kPlayers = 100;
constexpr int kLabels = 200;
constexpr int kResources = 20;
constexpr int kFramesPerBlock = 100;

double ThreadCpuSeconds() {
#ifdef _WIN32
  FILETIME created, exited, kernel, user;
  GetThreadTimes(GetCurrentThread(), &created, &exited, &kernel, &user);
  const auto ticks = [](const FILETIME& t) {
    return static_cast<double>(static_cast<uint64_t>(t.dwHighDateTime) << 32 | t.dwLowDateTime);
  };
  return (ticks(kernel) + ticks(user)) / 1e7;
#else
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
#endif
}

// What a resource's script might draw each frame.
void ResourceUi(int resource) {
  static float values[kResources] = {};
  static bool checks[kResources] = {};
  const std::string title = "resource " + std::to_string(resource);
  ImGui::SetNextWindowPos(
      ImVec2(static_cast<float>(40 + resource % 5 * 240), static_cast<float>(40 + resource / 5 * 150)),
      ImGuiCond_Always);
  ImGui::SetNextWindowSize(ImVec2(220, 130), ImGuiCond_Always);
  ImGui::Begin(title.c_str());
  ImGui::TextUnformatted("Money: $1200");
  ImGui::SliderFloat("volume", &values[resource], 0, 1);
  ImGui::Checkbox("ready", &checks[resource]);
  ImGui::Button("Buy");
  ImGui::End();
}

// One item the floor draws where the overlay would: text (outlined) or a health bar at a fixed screen point.
struct FloorItem {
  ImVec2 at;
  std::string text;
  ImU32 colour;
  bool bar;
  bool centred;  // labels sit centred on their point, names above it
};

}  // namespace

int main(int argc, char** argv) {
  const int rounds = argc > 1 ? std::max(1, std::atoi(argv[1])) : 150;
  test::HeadlessImGui imgui(ImVec2(1920, 1080));
#ifdef _WIN32
  // The faces the client library embeds; the bench carries them as resources of its own.
  ImGui::GetIO().Fonts->Clear();
  CurrentOverlayFonts() = LoadOverlayFontsFrom(GetModuleHandleW(nullptr), L"C:\\Windows\\Fonts");
  unsigned char* pixels = nullptr;
  int tw = 0, th = 0;
  ImGui::GetIO().Fonts->GetTexDataAsRGBA32(&pixels, &tw, &th);
#endif

  test::SceneGame game;
  NetClient net(&game, "Bench");
  std::vector<std::vector<uint8_t>> messages;
  w::Welcome welcome;
  welcome.showHealthBars = 1;
  messages.push_back(w::BuildWelcome(welcome));
  messages.push_back(w::BuildResourceCount(0, 0));
  std::vector<std::pair<uint16_t, w::QuantisedState>> states;
  for (int i = 0; i < kPlayers; ++i) {
    const auto id = static_cast<uint16_t>(10 + i);
    messages.push_back(w::BuildPlayerJoined(id, "Player_" + std::to_string(i)));
    states.push_back({id, w::Quantised(0, 0, 0)});
    // Spread over the view, 8 to 52 m away.
    const float depth = 8.0f + static_cast<float>(i % 23) * 2.0f;
    game.characters[id] = Vec3{(static_cast<float>(i % 10) - 4.5f) * depth * 0.18f, depth,
                               (static_cast<float>(i / 10) - 5.0f) * depth * 0.08f - 2.05f};
  }
  messages.push_back(w::BuildPlayerStates(states));
  for (int i = 0; i < kLabels / 2; ++i) {
    const float depth = 5.0f + static_cast<float>(i % 20);
    messages.push_back(w::Bytes()
                           .U8(29)
                           .U16(static_cast<uint16_t>(i + 1))
                           .Str("Shop " + std::to_string(i))
                           .Vec((static_cast<float>(i % 10) - 4.5f) * depth * 0.2f, depth,
                                (static_cast<float>(i / 10) - 5.0f) * depth * 0.1f)
                           .U32(0xFFD060)
                           .F32(30)
                           .U16(0xFFFF)
                           .data);
  }
  for (const auto& m : messages) net.HandlePacket(m.data(), m.size());
  for (int i = 0; i < kLabels / 2; ++i) {
    LabelData label;
    label.text = "Job " + std::to_string(i);
    label.colour = 0x60C0FF;
    if (i % 2 == 0) {
      label.attached = static_cast<uint16_t>(10 + i);
      label.position = {0, 0, 2.4f};
    } else {
      const float depth = 6.0f + static_cast<float>(i % 18);
      label.position = {(static_cast<float>(i % 10) - 4.5f) * depth * 0.2f, depth, -1.0f};
    }
    net.AddScriptLabel(label);
  }

  int64_t now = 1'000'000'000;
  OverlayOptions options;
  options.steadyClock = [&] { return now; };
  Overlay overlay(std::move(options));
  OverlayFrame frame{&game, &net, nullptr, "127.0.0.1", 27015};
  for (int i = 0; i < 10; ++i) overlay.PushChatLine("Player_" + std::to_string(i) + ": see you at the docks", 0xFFFFFF);

  // Until the banner is gone, so that everything is drawn.
  for (int i = 0; i < 40; ++i) {
    now += 100'000'000;
    imgui.Begin(0.1f);
    overlay.Draw(frame);
    imgui.End();
  }
  if (overlay.banner().alpha() > 0) {
    std::fprintf(stderr, "the status banner did not go\n");
    return 1;
  }

  // The floor's items: what the overlay draws, at the places it draws them, worked out once.
  std::vector<FloorItem> items;
  CameraData camera;
  game.GetCamera(camera);
  const ImVec2 display = ImGui::GetIO().DisplaySize;
  const auto place = [&](const Vec3& p, std::optional<float> (*alphaOf)(float, float)) -> std::optional<ImVec2> {
    ScreenPoint s;
    if (!ProjectPoint(camera, p, s) || !WithinMargin(s) || !alphaOf(s.distance, 30)) return std::nullopt;
    return ImVec2(s.x * display.x, s.y * display.y);
  };
  const auto nameAlpha = +[](float d, float) { return NameplateAlpha(d, 0); };
  const auto labelAlpha = +[](float d, float range) { return LabelAlpha(d, range, 0); };
  net.ForEachNameplate([&](uint16_t id, const std::string& name, float) {
    const Vec3 c = game.characters[id];
    if (auto at = place(Vec3{c.x, c.y, c.z + 2.05f}, nameAlpha)) {
      items.push_back({*at, name, IM_COL32_WHITE, false, false});
      items.push_back({*at, "", 0, true, false});
    }
  });
  for (const auto* labels : {&net.serverLabels(), &net.scriptLabels()}) {
    for (const auto& [id, label] : *labels) {
      Vec3 p = label.position;
      if (label.attached != 0xFFFF) {
        const Vec3 c = game.characters[label.attached];
        p = Vec3{c.x + p.x, c.y + p.y, c.z + p.z};
      }
      if (auto at = place(p, labelAlpha)) items.push_back({*at, label.text, ColourOf(label.colour, 1), false, true});
    }
  }
  const ChatHistory& chatHistory = overlay.chat().history();
  const ImFont* font = CurrentOverlayFonts().main;
  const auto floorFrame = [&] {
    ImDrawList* list = ImGui::GetBackgroundDrawList();
    for (const FloorItem& item : items) {
      if (item.bar) {
        list->AddRectFilled(ImVec2(item.at.x - 32, item.at.y + 3), ImVec2(item.at.x + 32, item.at.y + 10),
                            IM_COL32(0, 0, 0, 153));
        list->AddRectFilled(ImVec2(item.at.x - 31, item.at.y + 4), ImVec2(item.at.x + 31, item.at.y + 9),
                            IM_COL32(200, 40, 40, 255));
        continue;
      }
      const ImVec2 size = TextSize(font, 22, item.text);
      const float top = item.centred ? item.at.y - size.y / 2 : item.at.y - size.y;
      DrawOutlinedText(list, font, 22, ImVec2(std::round(item.at.x - size.x / 2), std::round(top)), item.colour, 1,
                       item.text);
    }
    ImGui::SetNextWindowPos(ImVec2(display.x * 0.015f, display.y * 0.3f), ImGuiCond_Always);
    ImGui::SetNextWindowSize(ImVec2(display.x * 0.38f, 300), ImGuiCond_Always);
    ImGui::SetNextWindowBgAlpha(0);
    ImGui::PushStyleVar(ImGuiStyleVar_WindowBorderSize, 0);
    ImGui::Begin("##floor_chat", nullptr, ImGuiWindowFlags_NoTitleBar | ImGuiWindowFlags_NoInputs);
    ImGui::PopStyleVar();
    ImDrawList* chat = ImGui::GetWindowDrawList();
    for (const ChatLine* line : chatHistory.Shown()) {
      const ImVec2 at = ImGui::GetCursorScreenPos();
      const char* b = line->text.data();
      chat->AddText(ImVec2(at.x + 1, at.y + 1), IM_COL32(0, 0, 0, 204), b, b + line->text.size());
      chat->AddText(at, IM_COL32_WHITE, b, b + line->text.size());
      ImGui::Dummy(ImVec2(0, ImGui::GetTextLineHeight()));
    }
    ImGui::End();
    DrawSpacedText(ImGui::GetForegroundDrawList(), CurrentOverlayFonts().label, 14.4f,
                   ImVec2(display.x / 2 - 40, display.y - 22), IM_COL32(220, 220, 220, 115), "tarvex.net", 2);
  };

  double overlayCpu = 0, floorCpu = 0, overlayWall = 0, floorWall = 0;
  int overlayVertices = 0, floorVertices = 0;
  const auto run = [&](bool useOverlay, double& cpu, double& wall, int& vertices) {
    const double c0 = ThreadCpuSeconds();
    const auto w0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFramesPerBlock; ++i) {
      now += 16'000'000;
      imgui.Begin(0.016f);
      if (useOverlay) {
        overlay.Draw(frame);
      } else {
        floorFrame();
      }
      for (int r = 0; r < kResources; ++r) ResourceUi(r);
      imgui.End();
    }
    wall += std::chrono::duration<double>(std::chrono::steady_clock::now() - w0).count();
    cpu += ThreadCpuSeconds() - c0;
    vertices = ImGui::GetDrawData()->TotalVtxCount;
  };
  for (int r = 0; r < rounds; ++r) {
    // Chat keeps coming, so the lines stay in view.
    for (int i = 0; i < 10; ++i)
      overlay.PushChatLine("Player_" + std::to_string(i) + ": see you at the docks", 0xFFFFFF);
    run(true, overlayCpu, overlayWall, overlayVertices);
    run(false, floorCpu, floorWall, floorVertices);
  }
  const double frames = static_cast<double>(rounds) * kFramesPerBlock;
  std::printf("scene: %d nameplates, %d labels, %d resource windows, %zu floor items\n", kPlayers, kLabels, kResources,
              items.size());
  std::printf("vertices per frame: overlay %d, floor %d\n", overlayVertices, floorVertices);
  std::printf("overlay: %.1f us CPU per frame (%.1f us wall)\n", overlayCpu / frames * 1e6, overlayWall / frames * 1e6);
  std::printf("floor:   %.1f us CPU per frame (%.1f us wall)\n", floorCpu / frames * 1e6, floorWall / frames * 1e6);
  std::printf("ratio:   %.2f (CPU), %.2f (wall)\n", overlayCpu / floorCpu, overlayWall / floorWall);
  return 0;
}
