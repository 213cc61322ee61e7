// The console's lines: each frame takes from the log only what was logged since the last, as every thread that
// logs waits while the ring is copied.

#include <gtest/gtest.h>

#include <string>

#include "client/runtime/overlay/ConsoleWindow.h"
#include "shared/Log.h"
#include "tests/support/HeadlessImGui.h"

namespace qor::client {
namespace {

TEST(ConsoleWindow, EachFrameCopiesOnlyTheNewLinesAndKeepsTheRingsLast) {
  test::HeadlessImGui imgui;
  ConsoleWindow console;
  console.Toggle();
  const auto frame = [&] {
    imgui.Begin();
    console.Draw();
    imgui.End();
  };
  for (int i = 0; i < 1200; ++i) LogFormat("[test] before {}", i);
  frame();
  ASSERT_EQ(console.lines().size(), kLogRingSize);
  EXPECT_EQ(console.lines().front().substr(13), "[test] before 200");
  EXPECT_EQ(console.lines().back().substr(13), "[test] before 1199");

  const uint64_t copied = LogLinesCopiedOut();
  frame();
  frame();
  EXPECT_EQ(LogLinesCopiedOut() - copied, 0u) << "nothing new, nothing copied";
  Log("[test] one");
  Log("[test] two");
  frame();
  EXPECT_EQ(LogLinesCopiedOut() - copied, 2u);
  ASSERT_EQ(console.lines().size(), kLogRingSize);
  EXPECT_EQ(console.lines().front().substr(13), "[test] before 202");
  EXPECT_EQ(console.lines().back().substr(13), "[test] two");

  // More than the ring holds while the console was closed: it shows the ring's lines, with no old ones before.
  console.Toggle();
  for (int i = 0; i < 1500; ++i) LogFormat("[test] closed {}", i);
  console.Toggle();
  frame();
  ASSERT_EQ(console.lines().size(), kLogRingSize);
  EXPECT_EQ(console.lines().front().substr(13), "[test] closed 500");
  EXPECT_EQ(console.lines().back().substr(13), "[test] closed 1499");
}

}  // namespace
}  // namespace qor::client
