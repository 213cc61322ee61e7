// The stand-in game's picture of its world on a real swap chain: things stand where the client's projection of
// the same camera puts them, so that nameplates sit right above them; nothing of it without the setting.

#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "StandinRender.h"
#include "StandinWorldDraw.h"
#include "standin/game/image/StandinGame.h"
#include "tests/road/RoadProcess.h"
#include "tests/road/StoredPng.h"
#include "tests/support/Desktop.h"
#include "tests/support/OwnProcess.h"

namespace qor::test {
namespace {

using standin::StandinCameraView;
using standin::StandinGame;

constexpr UINT kWidth = 640;
constexpr UINT kHeight = 360;
constexpr uint32_t kSky = STANDIN_CLEAR_RED << 16 | STANDIN_CLEAR_GREEN << 8 | STANDIN_CLEAR_BLUE;

enum class Seen { Sky, Ground, Character, Car, Prop, Other };

const char* Name(Seen seen) {
  static const char* const names[] = {"sky", "ground", "character", "car", "prop", "something else"};
  return names[static_cast<int>(seen)];
}

// A base colour, darkened by its face's light and by distance, but never tinted.
bool IsShadeOf(uint32_t pixel, uint32_t base) {
  const int p[3] = {static_cast<int>(pixel >> 16 & 0xFF), static_cast<int>(pixel >> 8 & 0xFF),
                    static_cast<int>(pixel & 0xFF)};
  const int b[3] = {static_cast<int>(base >> 16 & 0xFF), static_cast<int>(base >> 8 & 0xFF),
                    static_cast<int>(base & 0xFF)};
  int top = 0;
  for (int i = 1; i < 3; ++i) top = b[i] > b[top] ? i : top;
  const double shade = static_cast<double>(p[top]) / b[top];
  if (shade < 0.2 || shade > 1.02) return false;
  for (int i = 0; i < 3; ++i) {
    if (std::fabs(p[i] - shade * b[i]) > 3.0) return false;
  }
  return true;
}

Seen Classify(uint32_t pixel) {
  if (pixel == kSky) return Seen::Sky;
  const std::pair<uint32_t, Seen> kinds[] = {{STANDIN_WORLD_GROUND_RGB, Seen::Ground},
                                             {STANDIN_WORLD_CHARACTER_RGB, Seen::Character},
                                             {STANDIN_WORLD_CAR_RGB, Seen::Car},
                                             {STANDIN_WORLD_PROP_RGB, Seen::Prop}};
  for (const auto& [base, kind] : kinds)
    if (IsShadeOf(pixel, base)) return kind;
  return Seen::Other;
}

struct Picture {
  std::vector<uint8_t> rgba;
  UINT width = 0, height = 0;
  uint32_t At(UINT x, UINT y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
};

// The client's projection of a world point with the game's main camera, in pixels of the frame.
bool Project(const StandinCameraView& c, const float p[3], UINT& x, UINT& y) {
  float d[3], right = 0, up = 0, depth = 0;
  for (int i = 0; i < 3; ++i) d[i] = p[i] - c.position[i];
  for (int i = 0; i < 3; ++i) {
    right += d[i] * c.right[i];
    up += d[i] * c.up[i];
    depth += d[i] * c.forward[i];
  }
  if (depth < 0.1f) return false;
  const float tanHalfFov = std::tan(c.fieldOfView * 0.5f);
  const float fx = 0.5f + right * 0.5f / (depth * tanHalfFov);
  const float fy = 0.5f - up * 0.5f / (depth * tanHalfFov / c.aspect);
  if (fx < 0 || fx >= 1 || fy < 0 || fy >= 1) return false;
  x = static_cast<UINT>(fx * kWidth);
  y = static_cast<UINT>(fy * kHeight);
  return true;
}

StandinCameraView LookingAt(const float from[3], const float at[3], float fieldOfView, float aspect) {
  StandinCameraView view;
  float length = 0;
  for (int i = 0; i < 3; ++i) {
    view.position[i] = from[i];
    view.forward[i] = at[i] - from[i];
    length += view.forward[i] * view.forward[i];
  }
  for (float& f : view.forward) f /= std::sqrt(length);
  const float* f = view.forward;
  const float side = std::hypot(f[0], f[1]);
  const float right[3] = {f[1] / side, -f[0] / side, 0};  // forward x world up
  for (int i = 0; i < 3; ++i) view.right[i] = right[i];
  view.up[0] = right[1] * f[2] - right[2] * f[1];
  view.up[1] = right[2] * f[0] - right[0] * f[2];
  view.up[2] = right[0] * f[1] - right[1] * f[0];
  view.fieldOfView = fieldOfView;
  view.aspect = aspect;
  return view;
}

// A known street: in front of the camera Tommy, Paulie in front of a car with Vito in it, a crate, Joe who is
// not active yet, a car beyond the range and one behind the camera.
class StandinWorldPictureTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!InOwnProcessOfThisCase()) return;
    image = static_cast<uint8_t*>(
        VirtualAlloc(nullptr, standin::kImageSize, MEM_RESERVE | MEM_COMMIT, PAGE_EXECUTE_READWRITE));
    ASSERT_NE(image, nullptr);
    standin::StandinOptions options;
    options.props = {{0x51, {4.f, 4.f, 0.f}}};
    game = std::make_unique<StandinGame>(image, options);
    Stand("Tommy", 2, 0);
    Stand("Paulie", -4, 6);
    uint8_t* car = game->TrafficCar("smith_v8", -4, 10, 0);
    ASSERT_NE(car, nullptr);
    uint8_t* vito = Stand("Vito", -4, 10);
    game->SeatInCar(vito, car, 0);
    uint8_t* joe = game->NewEntity(14, "Joe");
    game->SetEntityPosition(joe, 2, 3, 0);
    ASSERT_NE(game->TrafficCar("smith_v8", 0, 170, 0), nullptr);
    ASSERT_NE(game->TrafficCar("smith_v8", 0, -20, 0), nullptr);

    window = MakeTestWindow(L"qor_standin_world", L"world", kWidth, kHeight);
    ASSERT_NE(window, nullptr);
    const char* why = "";
    renderer = StandinRendererCreate(window, STANDIN_SWAP_CHAIN_CLASSIC, &why);
    ASSERT_NE(renderer, nullptr) << why;
  }

  void TearDown() override {
    if (renderer != nullptr) StandinRendererDestroy(renderer);
    if (window != nullptr) DestroyWindow(window);
  }

  uint8_t* Stand(const std::string& name, float x, float y) {
    uint8_t* character = game->NewEntity(14, name);
    game->SetEntityPosition(character, x, y, 0);
    standin::At<uint32_t>(character, 0x28) |= 1;
    return character;
  }

  Picture Frame() {
    Picture picture;
    if (FAILED(StandinRendererFrame(renderer))) return picture;
    unsigned char* pixels = nullptr;
    if (StandinRendererReadBack(renderer, &pixels, &picture.width, &picture.height) != 0) {
      picture.rgba.assign(pixels, pixels + static_cast<size_t>(picture.width) * picture.height * 4);
      HeapFree(GetProcessHeap(), 0, pixels);
    }
    return picture;
  }

  uint8_t* image = nullptr;
  std::unique_ptr<StandinGame> game;
  HWND window = nullptr;
  StandinRenderer* renderer = nullptr;
};

struct Probe {
  const char* what;
  float point[3];
  Seen seen;
};

TEST_F(StandinWorldPictureTest, WithoutTheSettingTheFrameStaysOneColour) {
  QOR_IN_OWN_PROCESS();
  for (const wchar_t* value : {static_cast<const wchar_t*>(nullptr), L"0", L"yes"}) {
    SetEnvironmentVariableW(L"QOR_STANDIN_WORLD", value);
    EXPECT_EQ(StandinWorldViewFromSetting(), nullptr) << "QOR_STANDIN_WORLD " << (value ? "set" : "unset");
    ASSERT_NE(StandinRendererShowWorld(renderer, StandinWorldViewFromSetting(), nullptr), 1);
  }
  const Picture picture = Frame();
  ASSERT_EQ(picture.width, kWidth);
  size_t others = 0;
  for (UINT y = 0; y < picture.height; ++y)
    for (UINT x = 0; x < picture.width; ++x) others += picture.At(x, y) != kSky;
  EXPECT_EQ(others, 0u) << "pixels not of the clear colour";
}

TEST_F(StandinWorldPictureTest, ThingsStandWhereTheClientsProjectionPutsThem) {
  QOR_IN_OWN_PROCESS();
  SetEnvironmentVariableW(L"QOR_STANDIN_WORLD", L"1");
  const StandinWorldViewFunction view = StandinWorldViewFromSetting();
  ASSERT_NE(view, nullptr) << "the world's export is found";
  const char* why = "";
  ASSERT_EQ(StandinRendererShowWorld(renderer, view, &why), 1) << why;

  const float tommy[3] = {2, 0, 0.9f};
  const float high[3] = {10, 0, 4};
  struct Case {
    const char* camera;
    StandinCameraView view;
    std::vector<Probe> probes;
  };
  // Level at 2 m: the horizon halves the frame. From above and aside, with a wider view and an aspect that is not
  // the frame's, which the client uses all the same.
  const Case cases[] = {
      {"level",
       StandinCameraView{},
       {{"Tommy's body", {2, 0, 0.9f}, Seen::Character},
        {"Tommy's head", {2, 0, 1.7f}, Seen::Character},
        {"above Tommy, under his nameplate", {2, 0, 1.95f}, Seen::Ground},
        {"beside Tommy", {2.6f, 0, 0.9f}, Seen::Ground},
        {"Paulie, in front of the car", {-4, 6, 0.9f}, Seen::Character},
        {"the car's middle", {-4, 10, 0.45f}, Seen::Car},
        {"the car's roof", {-4, 10, 1.4f}, Seen::Car},
        {"above the roof, where Vito's head would be", {-4, 10, 1.65f}, Seen::Ground},
        {"left of the car", {-6, 7.75f, 0.45f}, Seen::Ground},
        {"the crate", {4, 4, 0.3f}, Seen::Prop},
        {"Joe, not active", {2, 3, 0.9f}, Seen::Ground},
        {"the car beyond the range", {0, 170, 0.45f}, Seen::Ground},
        {"the sky", {0, 100, 30}, Seen::Sky}}},
      {"from above",
       LookingAt(high, tommy, 1.2f, 1.5f),
       {{"Tommy's body", {2, 0, 0.9f}, Seen::Character},
        {"Tommy's head", {2, 0, 1.7f}, Seen::Character},
        {"beside Tommy", {2, 0.7f, 0.9f}, Seen::Ground},
        {"Paulie", {-4, 6, 0.9f}, Seen::Character},
        {"the sky just above the horizon", {-990, 0, 4 + 1000 * std::tan(0.035f)}, Seen::Sky},
        {"the ground just below it", {-990, 0, 4 - 1000 * std::tan(0.035f)}, Seen::Ground}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.camera);
    game->SetCamera(c.view);
    const Picture picture = Frame();
    ASSERT_EQ(picture.width, kWidth);
    ASSERT_EQ(picture.height, kHeight);
    for (const Probe& probe : c.probes) {
      UINT x = 0, y = 0;
      ASSERT_TRUE(Project(c.view, probe.point, x, y)) << probe.what << " is in the frame";
      const Seen seen = Classify(picture.At(x, y));
      EXPECT_EQ(seen, probe.seen) << probe.what << " at (" << x << ", " << y << "): " << Name(seen) << " instead of "
                                  << Name(probe.seen) << std::hex << ", pixel 0x" << picture.At(x, y);
    }
    StandinWritePng((std::wstring(L"standin_world_") + (c.camera[0] == 'l' ? L"level" : L"above") + L".png").c_str(),
                    picture.rgba.data(), picture.width, picture.height);
  }

  // Level: nothing reaches above the horizon, not even the car behind the camera; the ground darkens with distance.
  game->SetCamera(StandinCameraView{});
  const Picture level = Frame();
  ASSERT_EQ(level.height, kHeight);
  size_t notSky = 0;
  for (UINT y = 0; y < kHeight / 2 - 1; ++y)
    for (UINT x = 0; x < kWidth; ++x) notSky += level.At(x, y) != kSky;
  EXPECT_EQ(notSky, 0u) << "pixels above the horizon that are not sky";
  const uint32_t nearby = level.At(8, kHeight - 1), distant = level.At(8, kHeight / 2 + 2);
  EXPECT_EQ(Classify(nearby), Seen::Ground);
  EXPECT_EQ(Classify(distant), Seen::Ground);
  EXPECT_GT(nearby >> 8 & 0xFF, (distant >> 8 & 0xFF) + 20) << "the near ground is brighter";
}

// The program finds the world in its library on its own: its frames show the ground below the level camera's
// horizon only with the setting.
TEST(StandinWorldProgramTest, TheProgramDrawsItsWorldOnlyWithTheSetting) {
  for (const bool world : {false, true}) {
    SCOPED_TRACE(world ? "QOR_STANDIN_WORLD=1" : "no setting");
    LauncherFolder folder({});
    const std::filesystem::path shot = folder.gameExe.parent_path() / "frame.png";
    SetEnvironmentVariableW(L"QOR_STANDIN_WORLD", world ? L"1" : nullptr);
    std::wstring command =
        L"\"" + folder.gameExe.wstring() + L"\" --run-ms=10000 --screenshot-frame=20 --screenshot=" + shot.wstring();
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process{};
    ASSERT_TRUE(CreateProcessW(folder.gameExe.c_str(), command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               folder.gameExe.parent_path().c_str(), &startup, &process));
    if (WaitForSingleObject(process.hProcess, 30000) != WAIT_OBJECT_0) TerminateProcess(process.hProcess, 1);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    SetEnvironmentVariableW(L"QOR_STANDIN_WORLD", nullptr);

    const std::string log = ReadWholeFile(folder.gameLog);
    ASSERT_NE(log.find("screenshot written"), std::string::npos) << log;
    EXPECT_EQ(log.find("drawing the world") != std::string::npos, world) << log;
    const Png png = ReadStoredPng(ReadWholeFile(shot));
    ASSERT_GT(png.width, 300u);
    ASSERT_GT(png.height, 200u);
    EXPECT_EQ(png.At(png.width / 2, 4), kSky);
    EXPECT_EQ(Classify(png.At(png.width / 2, png.height - 4)), world ? Seen::Ground : Seen::Sky);
  }
}

}  // namespace
}  // namespace qor::test
