// What the game's DirectInput reads give: while captured zeros, and of the buffered items only the releases of what
// the game holds, the mouse's part queued; afterwards, nothing of the keys and buttons that went down while
// captured until they are let go; and devices that are neither keyboard nor mouse as they are.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <set>
#include <vector>

#include "client/runtime/input/DirectInputHooks.h"
#include "client/runtime/input/InputCapture.h"

namespace qor::client {
namespace {

int g_mouse = 0;
int g_keyboard = 0;
int g_pad = 0;  // never recorded: a joystick, a wheel

// Capture epochs as the flag counts them: free, captured, free again, and so on.
constexpr uint32_t kFree = 0, kCaptured = 1, kFreeAgain = 2;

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
    RecordHookedMouse(&g_mouse, kFree);
    RecordHookedKeyboard(&g_keyboard, kFree);
    TakeUiInput();
  }
};

TEST_F(DirectInputCapture, ImmediateReadsAreZeroedAndOnlyAMouseStateIsQueued) {
  std::vector<uint8_t> keys(256, 0x80);
  PassDeviceState(&g_keyboard, 256, keys.data(), kCaptured);
  EXPECT_EQ(keys, std::vector<uint8_t>(256, 0)) << "the keyboard reads all zero";
  ExpectQueued({0, 0, 0.0f, {-1, -1, -1}});

  // A mouse state with the extra buttons of the larger layout: -7 left, 2 down, two notches back, right held.
  std::vector<uint8_t> state = {0xF9, 0xFF, 0xFF, 0xFF, 2, 0,    0, 0, 0x10, 0xFF,
                                0xFF, 0xFF, 0x7F, 0x80, 0, 0x80, 0, 0, 0,    0};
  PassDeviceState(&g_mouse, static_cast<uint32_t>(state.size()), state.data(), kCaptured);
  EXPECT_EQ(state, std::vector<uint8_t>(20, 0));
  ExpectQueued({-7, 2, -2.0f, {0, 1, 0}});

  std::vector<uint8_t> still(16, 0);
  PassDeviceState(&g_mouse, 16, still.data(), kCaptured);
  ExpectQueued({0, 0, 0.0f, {0, 0, 0}}, "a still mouse queues only its buttons");

  std::vector<uint8_t> tooSmall = {5, 0, 0, 0, 5, 0, 0, 0, 0, 0, 0, 0};
  PassDeviceState(&g_mouse, 12, tooSmall.data(), kCaptured);
  EXPECT_EQ(tooSmall, std::vector<uint8_t>(12, 0));
  ExpectQueued({0, 0, 0.0f, {-1, -1, -1}}, "smaller than a mouse state: zeroed, not read");
}

// One immediate read of the keyboard: the keys down, the capture epoch, and the keys the game reads down.
struct StateRead {
  const char* what;
  uint32_t epoch;
  std::set<uint8_t> down;
  std::set<uint8_t> given;
};

std::set<uint8_t> ReadKeyboardState(uint32_t epoch, const std::set<uint8_t>& down) {
  std::vector<uint8_t> keys(256, 0);
  for (const uint8_t key : down) keys[key] = 0x80;
  PassDeviceState(&g_keyboard, 256, keys.data(), epoch);
  std::set<uint8_t> given;
  for (size_t key = 0; key < keys.size(); ++key) {
    if (keys[key] != 0) given.insert(static_cast<uint8_t>(key));
  }
  return given;
}

// A key that went down while captured reads released until it is let go; keys held from before read down again.
TEST_F(DirectInputCapture, KeysThatWentDownWhileCapturedReadReleasedUntilLetGo) {
  constexpr uint8_t kW = 0x11, kEscape = 0x01, kEnter = 0x1C, kA = 0x1E;
  const StateRead reads[] = {
      {"free", kFree, {kW}, {kW}},
      {"captured: zeros", kCaptured, {kW, kEscape}, {}},
      {"free again: Escape, pressed while captured, is not", kFreeAgain, {kW, kEscape}, {kW}},
      {"still held", kFreeAgain, {kW, kEscape}, {kW}},
      {"let go", kFreeAgain, {kW}, {kW}},
      {"pressed again: the game's", kFreeAgain, {kW, kEscape}, {kW, kEscape}},
      {"after a capture no read saw, what is down and was not is hidden", 4, {kW, kEscape, kEnter}, {kW, kEscape}},
      {"Enter let go", 4, {kW}, {kW}},
      {"captured: W let go and pressed again", 5, {}, {}},
      {"captured", 5, {kW}, {}},
      {"free: W went down while captured", 6, {kW}, {}},
      {"W let go, A pressed", 6, {kA}, {kA}},
      {"W pressed", 6, {kW, kA}, {kW, kA}},
  };
  for (const StateRead& read : reads) {
    SCOPED_TRACE(read.what);
    EXPECT_EQ(ReadKeyboardState(read.epoch, read.down), read.given);
  }
}

// A device made while captured (a lost one made again at the same address, a second keyboard) may see its first
// read only after the capture ended: what is down then went down while captured.
TEST_F(DirectInputCapture, ADeviceMadeWhileCapturedHidesWhatIsDownAtItsFirstFreeRead) {
  constexpr uint8_t kEscape = 0x01;
  RecordHookedKeyboard(&g_keyboard, kCaptured);
  const StateRead reads[] = {
      {"first read, free again", kFreeAgain, {kEscape}, {}},
      {"let go", kFreeAgain, {}, {}},
      {"pressed again: the game's", kFreeAgain, {kEscape}, {kEscape}},
  };
  for (const StateRead& read : reads) {
    SCOPED_TRACE(read.what);
    EXPECT_EQ(ReadKeyboardState(read.epoch, read.down), read.given);
  }
  RecordHookedKeyboard(&g_keyboard, kFreeAgain);
  EXPECT_EQ(ReadKeyboardState(kFreeAgain, {kEscape}), std::set<uint8_t>{kEscape})
      << "made and read with no capture between";

  std::vector<uint8_t> state(16, 0);
  state[12] = 0x80;
  RecordHookedMouse(&g_mouse, kCaptured);
  PassDeviceState(&g_mouse, 16, state.data(), kFreeAgain);
  EXPECT_EQ(state, std::vector<uint8_t>(16, 0)) << "the mouse's left button";
}

TEST_F(DirectInputCapture, AMouseButtonThatWentDownWhileCapturedReadsReleasedAndItsMovementIsTheGames) {
  std::vector<uint8_t> state(16, 0);
  state[13] = 0x80;
  PassDeviceState(&g_mouse, 16, state.data(), kFree);
  state = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x80, 0, 0};
  PassDeviceState(&g_mouse, 16, state.data(), kCaptured);
  TakeUiInput();
  state = {5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0x80, 0, 0};
  PassDeviceState(&g_mouse, 16, state.data(), kFreeAgain);
  EXPECT_EQ(state, (std::vector<uint8_t>{5, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80, 0, 0}))
      << "the left button clicked in the overlay is not down, the right one held from before is";
  ExpectQueued({0, 0, 0.0f, {-1, -1, -1}}, "a free read queues nothing");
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
  return PassDeviceData(device, itemSize, items.data(), count, flags, kCaptured);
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
  EXPECT_EQ(PassDeviceData(&g_mouse, 24, nullptr, 2, 0, kCaptured), 0u) << "a count query with no buffer";
  std::vector<uint8_t> small = Items({{0, 5}, {12, 0x80}}, 16);
  EXPECT_EQ(Captured(&g_mouse, 16, small, 2), 0u) << "an older, smaller item layout";
  ExpectQueued({0, 0, 0.0f, {-1, -1, -1}});

  EXPECT_EQ(Captured(&g_mouse, 24, moves, 2, kPeekFlag), 2u) << "a peek keeps the items";
  EXPECT_EQ(Captured(&g_keyboard, 24, moves, 2, kPeekFlag), 2u);
  ExpectQueued({0, 0, 0.0f, {-1, -1, -1}}, "peeked items are queued when they are read for real");
}

// One buffered read: the items the game would get, and what it is given of them (offset, value and the item's
// place in what was read, so that a moved item is seen to move whole).
struct Read {
  const char* what;
  const void* device;
  uint32_t epoch;
  std::vector<Item> items;
  uint32_t flags;
  std::vector<std::pair<Item, uint32_t>> given;  // empty: none, but a peek's count is all of them
};

void ExpectReads(std::initializer_list<Read> reads, uint32_t itemSize = 24) {
  for (const Read& read : reads) {
    SCOPED_TRACE(read.what);
    std::vector<uint8_t> bytes = Items(read.items, itemSize);
    const uint32_t count = static_cast<uint32_t>(read.items.size());
    const uint32_t given = PassDeviceData(read.device, itemSize, bytes.data(), count, read.flags, read.epoch);
    ASSERT_EQ(given, read.given.size());
    for (size_t i = 0; i < read.given.size(); ++i) {
      uint32_t offset = 0, sequence = 0;
      int32_t value = 0;
      std::memcpy(&offset, &bytes[i * itemSize], 4);
      std::memcpy(&value, &bytes[i * itemSize + 4], 4);
      std::memcpy(&sequence, &bytes[i * itemSize + 12], 4);
      EXPECT_EQ(Item(offset, value), read.given[i].first) << i;
      EXPECT_EQ(sequence, read.given[i].second) << i;
    }
  }
}

constexpr int32_t kDown = 0x80, kUp = 0;

// A key or button the game was given going down is given its release even while captured, so none stays down for
// the game; one that went down while captured is given nothing until it is let go. Alike in the older, smaller item
// layout, which has the offset and value where the larger one has them; only the larger one feeds the overlay.
TEST_F(DirectInputCapture, TheGameIsGivenTheReleasesOfWhatItHoldsAndNothingOfWhatWentDownWhileCaptured) {
  constexpr uint32_t kW = 0x11, kA = 0x1E, kS = 0x1F, kEscape = 0x01, kEnter = 0x1C;
  for (const uint32_t itemSize : {24u, 16u}) {
    SCOPED_TRACE(itemSize);
    RecordHookedMouse(&g_mouse, kFree);
    RecordHookedKeyboard(&g_keyboard, kFree);
    ExpectReads(
        {
            {"free: all given",
             &g_keyboard,
             kFree,
             {{kW, kDown}, {kA, kDown}},
             0,
             {{{kW, kDown}, 0}, {{kA, kDown}, 1}}},
            {"captured: a new key held back, a held one's release given",
             &g_keyboard,
             kCaptured,
             {{kS, kDown}, {kW, kUp}},
             0,
             {{{kW, kUp}, 1}}},
            {"captured: no second release", &g_keyboard, kCaptured, {{kW, kUp}}, 0, {}},
            {"captured: a peek notes nothing", &g_keyboard, kCaptured, {{kA, kUp}}, kPeekFlag, {{{kA, kUp}, 0}}},
            {"captured: the peeked release", &g_keyboard, kCaptured, {{kA, kUp}}, 0, {{{kA, kUp}, 0}}},
            {"free: Escape pressed while captured and read only now; S let go",
             &g_keyboard,
             kFreeAgain,
             {{kEscape, kDown}, {kS, kUp}},
             0,
             {}},
            {"free: Escape let go, W pressed",
             &g_keyboard,
             kFreeAgain,
             {{kEscape, kUp}, {kW, kDown}},
             0,
             {{{kW, kDown}, 1}}},
            {"free: Escape pressed again is the game's",
             &g_keyboard,
             kFreeAgain,
             {{kEscape, kDown}, {kEscape, kUp}},
             0,
             {{{kEscape, kDown}, 0}, {{kEscape, kUp}, 1}}},
            {"a capture no read saw: Enter went down in it, W's release comes",
             &g_keyboard,
             4,
             {{kEnter, kDown}, {kW, kUp}},
             0,
             {{{kW, kUp}, 1}}},
            {"a press of a hidden key after its release was lost is the game's",
             &g_keyboard,
             4,
             {{kEnter, kDown}},
             0,
             {{{kEnter, kDown}, 0}}},
            {"free mouse: all given",
             &g_mouse,
             kFree,
             {{12, kDown}, {0, 5}, {19, kDown}},
             0,
             {{{12, kDown}, 0}, {{0, 5}, 1}, {{19, kDown}, 2}}},
            {"captured mouse: a held button's release, no movement",
             &g_mouse,
             kCaptured,
             {{0, 3}, {13, kDown}, {19, kUp}, {12, kUp}},
             0,
             {{{19, kUp}, 2}, {{12, kUp}, 3}}},
            {"free mouse: the right button clicked in the overlay is not let go, the movement is given",
             &g_mouse,
             kFreeAgain,
             {{4, -2}, {13, kUp}},
             0,
             {{{4, -2}, 0}}},
            {"free mouse: a new press", &g_mouse, kFreeAgain, {{12, kDown}}, 0, {{{12, kDown}, 0}}},
        },
        itemSize);
    ExpectQueued(itemSize == 24 ? Queued{3, 0, 0.0f, {0, 1, -1}} : Queued{0, 0, 0.0f, {-1, -1, -1}},
                 "the captured mouse read is the overlay's");
  }
}

TEST_F(DirectInputCapture, ASecondKeyboardMadeWhileCapturedGivesNoItemsOfWhatWentDownBeforeItsFirstRead) {
  int second = 0;
  RecordHookedKeyboard(&second, kCaptured);
  constexpr uint32_t kEscape = 0x01, kW = 0x11;
  ExpectReads({
      {"first read, free again", &second, kFreeAgain, {{kEscape, kDown}, {kW, kDown}}, 0, {}},
      {"let go, pressed again", &second, kFreeAgain, {{kEscape, kUp}, {kEscape, kDown}}, 0, {{{kEscape, kDown}, 1}}},
      {"a keyboard made with no capture since gives all", &g_keyboard, kFree, {{kW, kDown}}, 0, {{{kW, kDown}, 0}}},
  });
}

// A joystick's, a wheel's or a pad's reads are the game's whatever the capture: the overlay has no use for them.
TEST_F(DirectInputCapture, DevicesThatAreNeitherKeyboardNorMouseAreLeftAsTheyAre) {
  // A joystick state: X and Y at rest in the middle of 0..65535, the hat centred, button 0 down.
  std::vector<uint8_t> state(80, 0);
  const uint32_t middle = 32767, centred = 0xFFFFFFFF;
  std::memcpy(&state[0], &middle, 4);
  std::memcpy(&state[4], &middle, 4);
  std::memcpy(&state[32], &centred, 4);
  state[48] = 0x80;
  for (const uint32_t epoch : {kFree, kCaptured, kFreeAgain}) {
    SCOPED_TRACE(epoch);
    std::vector<uint8_t> read = state;
    PassDeviceState(&g_pad, static_cast<uint32_t>(read.size()), read.data(), epoch);
    EXPECT_EQ(read, state);
  }
  ExpectReads({
      {"captured", &g_pad, kCaptured, {{48, kDown}, {0, 100}}, 0, {{{48, kDown}, 0}, {{0, 100}, 1}}},
      {"free", &g_pad, kFreeAgain, {{48, kUp}}, 0, {{{48, kUp}, 0}}},
  });
  EXPECT_EQ(PassDeviceData(&g_pad, 24, nullptr, 3, 0, kCaptured), 3u) << "a flush with no buffer";
  ExpectQueued({0, 0, 0.0f, {-1, -1, -1}});

  // A pad made where a released keyboard was.
  RecordHookedKeyboard(&g_pad, kFree);
  ForgetHookedDevice(&g_pad);
  std::vector<uint8_t> read = state;
  PassDeviceState(&g_pad, static_cast<uint32_t>(read.size()), read.data(), kCaptured);
  EXPECT_EQ(read, state);
}

TEST_F(DirectInputCapture, MovementSumsStopAtTheLimitsOfTheQueue) {
  std::vector<uint8_t> items = Items({{0, INT32_MAX}, {0, INT32_MAX}, {4, INT32_MIN}, {4, -1}});
  Captured(&g_mouse, 24, items, 4);
  ExpectQueued({INT32_MAX, INT32_MIN, 0.0f, {-1, -1, -1}});
}

}  // namespace
}  // namespace qor::client
