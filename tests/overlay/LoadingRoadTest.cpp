// End to end: the launcher starts the stand-in game with the client loaded and a test game server set. The game's
// own screenshots show the status screen while the client connects (no bar), while it loads the server's resource
// (the bar as full as the bytes that came), and the game again once the player stands in the world.

#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "StandinRender.h"
#include "launcher/LaunchGame.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/road/RoadProcess.h"
#include "tests/road/ScreenshotLaunch.h"
#include "tests/road/StoredPng.h"
#include "tests/support/Occurrences.h"

namespace qor {
namespace {

namespace w = qor::test::wire;
using namespace std::chrono_literals;

constexpr uint32_t kClear = STANDIN_CLEAR_RED << 16 | STANDIN_CLEAR_GREEN << 8 | STANDIN_CLEAR_BLUE;
constexpr uint32_t kBackdrop = 0x0B0B0B;
constexpr uint32_t kBar = 0xC8201F;
constexpr int kShots = 16;
constexpr int kShotEvery = 60;  // frames

// Grey pixels within `tolerance` of `level` in rows [y0, y1): the status texts are drawn in greys over a backdrop
// that is dark or reddish there.
int Greys(const test::Png& png, int level, int tolerance, uint32_t y0, uint32_t y1) {
  int n = 0;
  for (uint32_t y = y0; y < y1 && y < png.height; ++y) {
    for (uint32_t x = 0; x < png.width; ++x) {
      const uint32_t p = png.At(x, y);
      const int r = static_cast<int>(p >> 16 & 0xFF), g = static_cast<int>(p >> 8 & 0xFF),
                b = static_cast<int>(p & 0xFF);
      n += std::abs(r - g) <= 6 && std::abs(g - b) <= 6 && std::abs(g - level) <= tolerance ? 1 : 0;
    }
  }
  return n;
}

// The filled part of the loading bar, and the bar's whole width from where it starts (it is centred).
struct Bar {
  int filled = 0;
  int width = 0;
  uint32_t y = 0;
};
Bar FindBar(const test::Png& png) {
  Bar bar;
  for (uint32_t y = png.height / 2; y < png.height; ++y) {
    uint32_t first = png.width;
    int n = 0;
    for (uint32_t x = 0; x < png.width; ++x) {
      if (png.At(x, y) != kBar) continue;
      first = std::min(first, x);
      ++n;
    }
    if (n > bar.filled) bar = {n, static_cast<int>(png.width) - 2 * static_cast<int>(first), y};
  }
  return bar;
}

TEST(LoadingRoad, StatusScreenWhileConnectingAndLoadingThenTheBannerFades) {
  test::GameServerPeer server;
  ASSERT_NE(server.port(), 0);
  server.AnswerHelloWithWelcome(w::Welcome{});
  // A quarter of the bytes come at once; the rest waits for the test.
  const std::vector<w::ResourceFile> files = {{"first.txt", std::string(16384, 'a'), false},
                                              {"rest.txt", std::string(49152, 'b'), false}};
  server.SetAfterWelcome({w::BuildResourceCount(1, 65536)});
  server.ServeResource("road", files);
  server.HoldResourceFilesFrom(1);
  server.SetSilent(true);

  test::LauncherFolder f(test::BuiltFile(QOR_CLIENT_DLL));
  const test::ScreenshotPlan plan = test::PlanScreenshots(f, kShots, kShotEvery);
  const std::vector<std::filesystem::path>& shots = plan.shots;
  const launcher::LaunchResult r = test::LaunchForScreenshots(f, server.port(), plan);
  test::GameProcess game(r.processId);
  ASSERT_TRUE(r.ok) << r.error;
  const auto shotsTaken = [&] { return test::Occurrences(test::ReadWholeFile(f.gameLog), "screenshot written"); };
  const auto waitForShot = [&](int n) { return server.WaitUntil([&] { return shotsTaken() >= n; }, 20s); };

  // Connecting to a server that does not answer yet.
  ASSERT_TRUE(waitForShot(1)) << test::ReadWholeFile(f.gameLog);
  const test::Png connecting = test::ReadStoredPng(test::ReadWholeFile(shots[0]));
  ASSERT_GT(connecting.width, 300u);
  EXPECT_EQ(connecting.At(connecting.width / 2, 5), kBackdrop);
  EXPECT_EQ(FindBar(connecting).filled, 0) << "no bar before the download";

  // Loading: the first file came, the second is held.
  server.SetSilent(false);
  ASSERT_TRUE(server.WaitUntil(
      [&] {
        for (const test::ClientMessage& m : server.Messages())
          if (w::ParseResourceRequest(m.bytes)) return true;
        return false;
      },
      20s))
      << test::ReadWholeFile(f.clientLog);
  const int loadingShot = shotsTaken() + 2;  // time for the first file to arrive and show
  ASSERT_TRUE(waitForShot(loadingShot)) << test::ReadWholeFile(f.gameLog);
  const test::Png loading = test::ReadStoredPng(test::ReadWholeFile(shots[loadingShot - 1]));
  ASSERT_GT(loading.width, 300u);
  EXPECT_EQ(loading.At(loading.width / 2, 5), kBackdrop);
  const Bar bar = FindBar(loading);
  ASSERT_GE(bar.width, 360);
  EXPECT_NEAR(static_cast<double>(bar.filled) / bar.width, 0.25, 0.02) << bar.filled << " of " << bar.width;
  EXPECT_EQ(test::ReadWholeFile(f.clientLog).find("[client] resource road (2 file(s))"), std::string::npos);
  // Above the bar, on both screens: the title in light grey, and below it the detail (the server's address while
  // connecting, the byte counts while loading) in a darker one.
  for (const test::Png* shot : {&connecting, &loading}) {
    EXPECT_GT(Greys(*shot, 0xE0, 10, bar.y - 76, bar.y - 44), 40) << "the title";
    EXPECT_GT(Greys(*shot, 0xA0, 20, bar.y - 40, bar.y - 16), 60) << "the detail";
    EXPECT_EQ(Greys(*shot, 0xA0, 20, bar.y + 4, bar.y + 60), 0) << "nothing below the bar";
  }

  // In the world: the banner fades and the game shows.
  server.ReleaseResourceFiles();
  ASSERT_TRUE(test::WaitForText(f.clientLog, "[client] joined the server", 20s)) << test::ReadWholeFile(f.clientLog);
  bool shown = false;
  for (int n = shotsTaken() + 1; n <= kShots && !shown && waitForShot(n); ++n) {
    const test::Png world = test::ReadStoredPng(test::ReadWholeFile(shots[n - 1]));
    shown = world.width > 300 && world.At(world.width / 2, 5) == kClear &&
            world.At(world.width - 20, world.height - 20) == kClear && FindBar(world).filled == 0;
  }
  EXPECT_TRUE(shown) << "the status screen stayed\n" << test::ReadWholeFile(f.clientLog);

  // Kept beside the test for the demo.
  CopyFileW(shots[loadingShot - 1].wstring().c_str(), L"loading_road.png", FALSE);
}

}  // namespace
}  // namespace qor
