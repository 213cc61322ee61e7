#include "launcher/LauncherWindowSize.h"

#include <gtest/gtest.h>

namespace qor::launcher {
namespace {

TEST(LauncherWindowSize, FollowsTheDisplayScaleCentredOnTheWorkArea) {
  struct Case {
    float scale;
    int screenWidth, screenHeight;
    WindowRect work;
    WindowRect expected;
  };
  const Case cases[] = {
      {1.0f, 1920, 1080, {0, 0, 1920, 1040}, {410, 200, 1100, 680}},
      {1.5f, 3840, 2160, {0, 0, 3840, 2100}, {1095, 570, 1650, 1020}},
      {1.25f, 1920, 1080, {0, 0, 1920, 1040}, {272, 115, 1375, 850}},
      {1.0f, 1101, 681, {0, 0, 1101, 681}, {0, 0, 1100, 680}},  // odd remainders are cut
      // Larger than the work area: the size stays, the title bar opens at its top left.
      {1.75f, 1920, 1080, {0, 0, 1920, 1040}, {0, 0, 1925, 1190}},
      {1.5f, 1280, 720, {0, 0, 1280, 680}, {0, 0, 1650, 1020}},
      // A task bar at the top or the left: the window moves below it or beside it.
      {1.0f, 1920, 1080, {0, 300, 1920, 780}, {410, 300, 1100, 680}},
      {1.0f, 1200, 800, {200, 0, 1000, 800}, {200, 60, 1100, 680}},
      // A task bar at the bottom that the centred window would reach under.
      {1.0f, 1200, 800, {0, 0, 1200, 700}, {50, 20, 1100, 680}},
  };
  for (const Case& c : cases) {
    const WindowRect rect = InitialWindowRect(c.scale, c.screenWidth, c.screenHeight, c.work);
    SCOPED_TRACE(testing::Message() << c.scale << " on " << c.screenWidth << "x" << c.screenHeight);
    EXPECT_EQ(rect.x, c.expected.x);
    EXPECT_EQ(rect.y, c.expected.y);
    EXPECT_EQ(rect.width, c.expected.width);
    EXPECT_EQ(rect.height, c.expected.height);
  }
}

}  // namespace
}  // namespace qor::launcher
