// End to end: the launcher starts the stand-in game with the client loaded; the client hooks the game's swap
// chain and draws onto its frames; the stand-in's own screenshot of its back buffer shows the drawing.

#include <windows.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "StandinRender.h"
#include "launcher/LaunchGame.h"
#include "tests/road/RoadProcess.h"
#include "tests/road/StoredPng.h"

namespace qor {
namespace {

using test::Png;
using test::ReadStoredPng;

constexpr uint32_t kClear = STANDIN_CLEAR_RED << 16 | STANDIN_CLEAR_GREEN << 8 | STANDIN_CLEAR_BLUE;

class FrameRoad : public ::testing::TestWithParam<const wchar_t*> {};

TEST_P(FrameRoad, ClientDrawsOntoEveryFrameOfTheGame) {
  // The launcher hands its environment to the game, which reads how to render from it.
  SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"30000");
  SetEnvironmentVariableW(L"QOR_STANDIN_SWAP_CHAIN", GetParam());
  // Early, while the world still loads: the status screen is up from the first frame.
  SetEnvironmentVariableW(L"QOR_STANDIN_SCREENSHOT_FRAME", L"3");
  test::LauncherFolder f(test::BuiltFile(QOR_CLIENT_DLL));
  const std::filesystem::path shot = f.gameExe.parent_path() / "frame.png";
  SetEnvironmentVariableW(L"QOR_STANDIN_SCREENSHOT", shot.wstring().c_str());

  const launcher::LaunchResult r = launcher::LaunchGame(f.gameExe.wstring(), f.client.wstring());
  test::GameProcess game(r.processId);
  ASSERT_TRUE(r.ok) << r.error;
  ASSERT_TRUE(test::WaitForText(f.gameLog, "screenshot written", std::chrono::milliseconds(20000)))
      << test::ReadWholeFile(f.gameLog) << test::ReadWholeFile(f.clientLog);

  const std::string clientLog = test::ReadWholeFile(f.clientLog);
  const bool present1 = std::wstring(GetParam()) == L"hwnd";
  for (const char* line :
       {"[d3d11] game created a DXGI factory, swap chain creation hooked", "[d3d11] hooked Present #0 at",
        "[d3d11] hooked Present1 #0 at", "[d3d11] overlay ready",
        present1 ? "[d3d11] Present1 #0 called for the first time" : "[d3d11] Present #0 called for the first time"}) {
    EXPECT_NE(clientLog.find(line), std::string::npos) << line << "\n" << clientLog;
  }
  EXPECT_EQ(clientLog.find("starting multiplayer session"), std::string::npos) << "no server, no network";

  const Png png = ReadStoredPng(test::ReadWholeFile(shot));
  ASSERT_GT(png.width, 300u);
  ASSERT_GT(png.height, 200u);
  // Single player, the world still loading: the status screen covers the game, its logo centred above the brand.
  EXPECT_EQ(png.At(png.width / 2, 5), 0x0B0B0Bu) << "the backdrop";
  EXPECT_NE(png.At(png.width - 20, png.height - 20), kClear) << "nothing of the game shows through";
  const uint32_t logoX = (png.width - 116 + 1) / 2;
  const uint32_t logoY = static_cast<uint32_t>(std::lround(png.height / 2.0 - 200));
  EXPECT_EQ(png.At(logoX + 54, logoY + 47), 0xDC2F2Cu) << "the red brim";
  EXPECT_EQ(png.At(logoX + 36, logoY + 81), 0xF2F2F2u) << "the light mark";

  // Kept beside the test for the demo.
  const std::wstring keep = L"frame_road_" + std::wstring(GetParam()) + L".png";
  CopyFileW(shot.wstring().c_str(), keep.c_str(), FALSE);
}

INSTANTIATE_TEST_SUITE_P(Ways, FrameRoad, ::testing::Values(L"classic", L"hwnd"),
                         [](const ::testing::TestParamInfo<const wchar_t*>& info) {
                           return std::string(std::wstring(info.param) == L"hwnd" ? "ForHwnd" : "Classic");
                         });

}  // namespace
}  // namespace qor
