// What the game's DirectInput reads give while captured: zeros and no items, and the mouse's part queued.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "client/runtime/DirectInputHooks.h"
#include "client/runtime/InputCapture.h"

namespace qor::client {
namespace {

int g_mouse = 0;
int g_keyboard = 0;

struct Queued {
  int32_t dx, dy;
  float wheel;
  std::array<int32_t, 3> buttons;
};

void ExpectQueued(const Queued& want, const char* what = "") {
  SCOPED_TRACE(what);
  const UiInputQueue q = TakeUiInput();
  EXPECT_EQ(q.dx, want.dx);
  EXPECT_EQ(q.dy, want.dy);
  EXPECT_FLOAT_EQ(q.wheel, want.wheel);
  EXPECT_EQ(q.buttons, want.buttons);
}

class DirectInputCapture : public ::testing::Test {
 protected:
  void SetUp() override {
    RecordHookedMouse(&g_mouse);
    TakeUiInput();
  }
};

TEST_F(DirectInputCapture, ImmediateReadsAreZeroedAndOnlyAMouseStateIsQueued) {
  std::vector<uint8_t> keys(256, 0x80);
  CaptureDeviceState(&g_keyboard, 256, keys.data());
  EXPECT_EQ(keys, std::vector<uint8_t>(256, 0)) << "the keyboard reads all zero";
  ExpectQueued({0, 0, 0.0f, {-1, -1, -1}});

  // A mouse state with the extra buttons of the larger layout: -7 left, 2 down, two notches back, right held.
  std::vector<uint8_t> state = {0xF9, 0xFF, 0xFF, 0xFF, 2, 0,    0, 0, 0x10, 0xFF,
                                0xFF, 0xFF, 0x7F, 0x80, 0, 0x80, 0, 0, 0,    0};
  CaptureDeviceState(&g_mouse, static_cast<uint32_t>(state.size()), state.data());
  EXPECT_EQ(state, std::vector<uint8_t>(20, 0));
  ExpectQueued({-7, 2, -2.0f, {0, 1, 0}});

  std::vector<uint8_t> still(16, 0);
  CaptureDeviceState(&g_mouse, 16, still.data());
  ExpectQueued({0, 0, 0.0f, {0, 0, 0}}, "a still mouse queues only its buttons");

  std::vector<uint8_t> tooSmall = {5, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
  CaptureDeviceState(&g_mouse, 12, tooSmall.data());
  EXPECT_EQ(tooSmall, std::vector<uint8_t>(12, 0));
  ExpectQueued({0, 0, 0.0f, {-1, -1, -1}}, "smaller than a mouse state: zeroed, not read");
}

// Items laid out as the game's buffer holds them: offset, value, time, sequence, application word.
std::vector<uint8_t> Items(std::initializer_list<std::pair<uint32_t, int32_t>> items, uint32_t itemSize = 24) {
  std::vector<uint8_t> bytes(items.size() * itemSize, 0xCC);
  size_t at = 0;
  for (const auto& [offset, value] : items) {
    std::memcpy(&bytes[at], &offset, 4);
    std::memcpy(&bytes[at + 4], &value, 4);
    at += itemSize;
  }
  return bytes;
}

TEST_F(DirectInputCapture, BufferedMouseItemsAreQueuedByTheirOffsetAndTheGameGetsNone) {
  const std::vector<uint8_t> items =
      Items({{0, 5}, {4, -3}, {0, 2}, {8, -240}, {13, 0x80}, {12, 0x80}, {12, 0}, {15, 0x80}, {16, 9}});
  EXPECT_EQ(CaptureDeviceData(&g_mouse, 24, items.data(), 9, 0), 0u);
  ExpectQueued({7, -3, -2.0f, {0, 1, -1}});
  // Only the items the read returned count, not the whole buffer.
  EXPECT_EQ(CaptureDeviceData(&g_mouse, 24, items.data(), 1, 0), 0u);
  ExpectQueued({5, 0, 0.0f, {-1, -1, -1}});
}

TEST_F(DirectInputCapture, BufferedReadsThatAreNotQueued) {
  const std::vector<uint8_t> moves = Items({{0, 5}, {12, 0x80}});
  EXPECT_EQ(CaptureDeviceData(&g_keyboard, 24, moves.data(), 2, 0), 0u) << "a keyboard's items are held back";
  EXPECT_EQ(CaptureDeviceData(&g_mouse, 24, nullptr, 2, 0), 0u) << "a count query with no buffer";
  const std::vector<uint8_t> small = Items({{0, 5}, {12, 0x80}}, 16);
  EXPECT_EQ(CaptureDeviceData(&g_mouse, 16, small.data(), 2, 0), 0u) << "an older, smaller item layout";
  ExpectQueued({0, 0, 0.0f, {-1, -1, -1}});

  EXPECT_EQ(CaptureDeviceData(&g_mouse, 24, moves.data(), 2, kPeekFlag), 2u) << "a peek keeps the items";
  EXPECT_EQ(CaptureDeviceData(&g_keyboard, 24, moves.data(), 2, kPeekFlag), 2u);
  ExpectQueued({0, 0, 0.0f, {-1, -1, -1}}, "peeked items are queued when they are read for real");
}

TEST_F(DirectInputCapture, MovementSumsStopAtTheLimitsOfTheQueue) {
  const std::vector<uint8_t> items = Items({{0, INT32_MAX}, {0, INT32_MAX}, {4, INT32_MIN}, {4, -1}});
  CaptureDeviceData(&g_mouse, 24, items.data(), 4, 0);
  ExpectQueued({INT32_MAX, INT32_MIN, 0.0f, {-1, -1, -1}});
}

}  // namespace
}  // namespace qor::client
