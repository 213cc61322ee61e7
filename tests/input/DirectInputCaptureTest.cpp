// What the game's DirectInput reads give while captured: zeros, and of the buffered items only the releases of what
// the game holds; and the mouse's part queued.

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

// Items laid out as the game's buffer holds them: offset, value, time, sequence (here the item's place), application
// word.
using Item = std::pair<uint32_t, int32_t>;
std::vector<uint8_t> Items(const std::vector<Item>& items, uint32_t itemSize = 24) {
  std::vector<uint8_t> bytes(items.size() * itemSize, 0xCC);
  size_t at = 0;
  uint32_t sequence = 0;
  for (const auto& [offset, value] : items) {
    std::memcpy(&bytes[at], &offset, 4);
    std::memcpy(&bytes[at + 4], &value, 4);
    if (itemSize >= 16) std::memcpy(&bytes[at + 12], &sequence, 4);
    ++sequence;
    at += itemSize;
  }
  return bytes;
}

uint32_t Captured(const void* device, uint32_t itemSize, std::vector<uint8_t>& items, uint32_t count,
                  uint32_t flags = 0) {
  return PassDeviceData(device, itemSize, items.data(), count, flags, true);
}

TEST_F(DirectInputCapture, BufferedMouseItemsAreQueuedByTheirOffsetAndTheGameGetsNone) {
  std::vector<uint8_t> items =
      Items({{0, 5}, {4, -3}, {0, 2}, {8, -240}, {13, 0x80}, {12, 0x80}, {12, 0}, {15, 0x80}, {16, 9}});
  EXPECT_EQ(Captured(&g_mouse, 24, items, 9), 0u);
  ExpectQueued({7, -3, -2.0f, {0, 1, -1}});
  // Only the items the read returned count, not the whole buffer.
  EXPECT_EQ(Captured(&g_mouse, 24, items, 1), 0u);
  ExpectQueued({5, 0, 0.0f, {-1, -1, -1}});
}

TEST_F(DirectInputCapture, BufferedReadsThatAreNotQueued) {
  std::vector<uint8_t> moves = Items({{0, 5}, {12, 0x80}});
  EXPECT_EQ(Captured(&g_keyboard, 24, moves, 2), 0u) << "a keyboard's items are held back";
  EXPECT_EQ(PassDeviceData(&g_mouse, 24, nullptr, 2, 0, true), 0u) << "a count query with no buffer";
  std::vector<uint8_t> small = Items({{0, 5}, {12, 0x80}}, 16);
  EXPECT_EQ(Captured(&g_mouse, 16, small, 2), 0u) << "an older, smaller item layout";
  ExpectQueued({0, 0, 0.0f, {-1, -1, -1}});

  EXPECT_EQ(Captured(&g_mouse, 24, moves, 2, kPeekFlag), 2u) << "a peek keeps the items";
  EXPECT_EQ(Captured(&g_keyboard, 24, moves, 2, kPeekFlag), 2u);
  ExpectQueued({0, 0, 0.0f, {-1, -1, -1}}, "peeked items are queued when they are read for real");
}

int g_keys = 0;
int g_pad = 0;

// One buffered read: the items the game would get, and what it is given of them (offset, value and the item's
// place in what was read, so that a moved item is seen to move whole).
struct Read {
  const char* what;
  const void* device;
  bool captured;
  std::vector<Item> items;
  uint32_t flags;
  std::vector<std::pair<Item, uint32_t>> given;  // empty: none, but a peek's count is all of them
};

// A key or button the game was given going down is given its release even while captured, so none stays down for
// the game; nothing else reaches it then.
TEST_F(DirectInputCapture, TheGameIsGivenTheReleasesOfWhatItHolds) {
  RecordHookedKeyboard(&g_keys);
  constexpr int32_t kDown = 0x80, kUp = 0;
  constexpr uint32_t kW = 0x11, kA = 0x1E, kS = 0x1F;
  const Read reads[] = {
      {"free: all given", &g_keys, false, {{kW, kDown}, {kA, kDown}}, 0, {{{kW, kDown}, 0}, {{kA, kDown}, 1}}},
      {"captured: a new key held back, a held one's release given",
       &g_keys,
       true,
       {{kS, kDown}, {kW, kUp}},
       0,
       {{{kW, kUp}, 1}}},
      {"captured: no second release", &g_keys, true, {{kW, kUp}}, 0, {}},
      {"captured: a peek notes nothing", &g_keys, true, {{kA, kUp}}, kPeekFlag, {{{kA, kUp}, 0}}},
      {"captured: the peeked release", &g_keys, true, {{kS, kUp}, {kA, kUp}}, 0, {{{kA, kUp}, 1}}},
      {"free: a release the game did not see go down", &g_keys, false, {{kS, kUp}}, 0, {{{kS, kUp}, 0}}},
      {"free mouse: all given",
       &g_mouse,
       false,
       {{12, kDown}, {0, 5}, {19, kDown}},
       0,
       {{{12, kDown}, 0}, {{0, 5}, 1}, {{19, kDown}, 2}}},
      {"captured mouse: a held button's release, no movement",
       &g_mouse,
       true,
       {{0, 3}, {13, kDown}, {19, kUp}, {12, kUp}},
       0,
       {{{19, kUp}, 2}, {{12, kUp}, 3}}},
      {"captured: an unknown device gets nothing", &g_pad, true, {{kW, kUp}}, 0, {}},
  };
  for (const Read& read : reads) {
    SCOPED_TRACE(read.what);
    std::vector<uint8_t> bytes = Items(read.items);
    const uint32_t count = static_cast<uint32_t>(read.items.size());
    const uint32_t given = PassDeviceData(read.device, 24, bytes.data(), count, read.flags, read.captured);
    ASSERT_EQ(given, read.given.size());
    for (size_t i = 0; i < read.given.size(); ++i) {
      uint32_t offset = 0, sequence = 0;
      int32_t value = 0;
      std::memcpy(&offset, &bytes[i * 24], 4);
      std::memcpy(&value, &bytes[i * 24 + 4], 4);
      std::memcpy(&sequence, &bytes[i * 24 + 12], 4);
      EXPECT_EQ(Item(offset, value), read.given[i].first) << i;
      EXPECT_EQ(sequence, read.given[i].second) << i;
    }
  }
  ExpectQueued({3, 0, 0.0f, {0, 1, -1}}, "the captured mouse read is the overlay's");
}

TEST_F(DirectInputCapture, MovementSumsStopAtTheLimitsOfTheQueue) {
  std::vector<uint8_t> items = Items({{0, INT32_MAX}, {0, INT32_MAX}, {4, INT32_MIN}, {4, -1}});
  Captured(&g_mouse, 24, items, 4);
  ExpectQueued({INT32_MAX, INT32_MIN, 0.0f, {-1, -1, -1}});
}

}  // namespace
}  // namespace qor::client
