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

namespace qor {
namespace {

struct Png {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
  uint32_t At(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
};

uint32_t BigEndian(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

// Reads an RGBA PNG whose image data is stored without compression, with filter 0 on every row, as the
// stand-in writes it; anything else gives an empty image.
Png ReadStoredPng(const std::string& file) {
  Png png;
  const auto* d = reinterpret_cast<const uint8_t*>(file.data());
  if (file.size() < 8 || std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) != 0) return png;
  std::vector<uint8_t> zlib;
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = BigEndian(d + at);
    if (at + 12 + length > file.size()) return {};
    const std::string type(file.data() + at + 4, 4);
    if (type == "IHDR") {
      png.width = BigEndian(d + at + 8);
      png.height = BigEndian(d + at + 12);
    } else if (type == "IDAT") {
      zlib.insert(zlib.end(), d + at + 8, d + at + 8 + length);
    }
    at += 12 + length;
  }
  std::vector<uint8_t> raw;
  for (size_t at = 2; at + 5 <= zlib.size();) {
    const bool last = (zlib[at] & 1) != 0;
    if ((zlib[at] & 6) != 0) return {};  // not a stored block
    const size_t n = zlib[at + 1] | zlib[at + 2] << 8;
    if (at + 5 + n > zlib.size()) return {};
    raw.insert(raw.end(), zlib.begin() + static_cast<long>(at + 5), zlib.begin() + static_cast<long>(at + 5 + n));
    at += 5 + n;
    if (last) break;
  }
  const size_t rowBytes = static_cast<size_t>(png.width) * 4 + 1;
  if (png.width == 0 || raw.size() != rowBytes * png.height) return {};
  for (uint32_t y = 0; y < png.height; ++y) {
    if (raw[y * rowBytes] != 0) return {};
    png.rgba.insert(png.rgba.end(), raw.begin() + static_cast<long>(y * rowBytes + 1),
                    raw.begin() + static_cast<long>((y + 1) * rowBytes));
  }
  return png;
}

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
