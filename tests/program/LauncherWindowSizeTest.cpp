#include "launcher/LauncherWindowSize.h"

#include <gtest/gtest.h>

namespace qor::launcher {
namespace {

TEST(LauncherWindowSize, FollowsTheDisplayScaleAndIsCentred) {
  struct Case {
    float scale;
    int screenWidth, screenHeight;
    WindowRect expected;
  };
  const Case cases[] = {
      {1.0f, 1920, 1080, {410, 200, 1100, 680}},   {1.5f, 3840, 2160, {1095, 570, 1650, 1020}},
      {1.25f, 1920, 1080, {272, 115, 1375, 850}},  {1.0f, 1101, 681, {0, 0, 1100, 680}},  // odd remainders are cut
      {1.5f, 1280, 720, {-185, -150, 1650, 1020}},
  };
  for (const Case& c : cases) {
    const WindowRect rect = InitialWindowRect(c.scale, c.screenWidth, c.screenHeight);
    SCOPED_TRACE(c.scale);
    EXPECT_EQ(rect.x, c.expected.x);
    EXPECT_EQ(rect.y, c.expected.y);
    EXPECT_EQ(rect.width, c.expected.width);
    EXPECT_EQ(rect.height, c.expected.height);
  }
}

}  // namespace
}  // namespace qor::launcher
