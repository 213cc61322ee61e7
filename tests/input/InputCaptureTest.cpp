// The capture decisions: the game window's messages, the queue into ImGui and the switch itself, on a real
// ImGui context.

#include "client/runtime/input/InputCapture.h"

#include <gtest/gtest.h>
#include <imgui.h>

#include <atomic>
#include <bitset>
#include <string>
#include <thread>
#include <tuple>

#include "client/runtime/input/DirectInputHooks.h"
#include "client/runtime/input/InputCaptureOpeningKey.h"
#include "client/runtime/input/InputCaptureWindowKeys.h"
#include "tests/input/ImGuiEvents.h"

namespace qor::client {
namespace {

using test::PendingImGuiEvents;
using Events = std::vector<std::string>;

constexpr uint32_t kKeyDown = 0x100, kKeyUp = 0x101, kChar = 0x102, kDeadChar = 0x103, kSysKeyDown = 0x104,
                   kSysKeyUp = 0x105, kSysChar = 0x106, kMouseMove = 0x200;

TEST(InputCaptureKeys, EveryMappedVirtualKeyHasItsImGuiKey) {
  const std::pair<uintptr_t, int32_t> table[] = {
      {8, 523},    {9, 512},  {13, 525}, {16, 8192}, {160, 8192}, {161, 8192}, {17, 4096}, {162, 4096},
      {163, 4096}, {27, 526}, {32, 524}, {35, 520},  {36, 519},   {37, 513},   {38, 515},  {39, 514},
      {40, 516},   {46, 522}, {65, 546}, {67, 548},  {86, 567},   {88, 569},   {90, 571}};
  for (const auto& [virtualKey, imguiKey] : table) {
    EXPECT_EQ(ImGuiKeyOfVirtualKey(virtualKey), imguiKey) << "virtual key " << virtualKey;
  }
  for (const uintptr_t unmapped : {0x31u, 0x42u, 0x54u, 0x70u, 0x74u, 0x7Au, 0x12u, 0x2Du}) {
    EXPECT_EQ(ImGuiKeyOfVirtualKey(unmapped), std::nullopt) << "virtual key " << unmapped;
  }
}

struct MessageCase {
  const char* name;
  bool captured;
  bool gameHeld;  // the game was given the key going down and not yet up
  uint32_t message;
  uintptr_t wParam;
  bool passToGame;
  bool forwardKey;
  std::optional<UiKeyEvent> key;
  std::optional<char16_t> character;
  bool gameHeldAfter;
};

void PrintTo(const MessageCase& c, std::ostream* os) { *os << c.name; }

class WindowMessages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(WindowMessages, DecidedAsTheOverlayAndTheGameNeedThem) {
  const MessageCase& c = GetParam();
  GameWindowKeys keys;
  if (c.gameHeld) keys.Decide(false, kKeyDown, c.wParam, 1);
  const WindowMessageOutcome o = keys.Decide(c.captured, c.message, c.wParam, 1);
  EXPECT_EQ(o.passToGame, c.passToGame);
  EXPECT_EQ(o.forwardKey, c.forwardKey);
  EXPECT_EQ(o.key, c.key);
  EXPECT_EQ(o.character, c.character);
  EXPECT_EQ(keys.Holds(c.wParam), c.gameHeldAfter);
}

constexpr uintptr_t kW = 'W', kAlt = 18;

INSTANTIATE_TEST_SUITE_P(
    Table, WindowMessages,
    ::testing::Values(
        MessageCase{"FreeKeyGoesToTheGame", false, false, kKeyDown, 'A', true, false, {}, {}, true},
        MessageCase{"FreeSystemKeyGoesToTheGame", false, false, kSysKeyDown, kAlt, true, false, {}, {}, true},
        MessageCase{"FreeKeyUpLetsGo", false, true, kKeyUp, kW, true, false, {}, {}, false},
        MessageCase{"FreeKeyUpOfAKeyPressedWhileCaptured", false, false, kKeyUp, kW, true, false, {}, {}, false},
        MessageCase{"FreeCharacterGoesToTheGame", false, false, kChar, 'a', true, false, {}, {}, false},
        MessageCase{"KeyDown", true, false, kKeyDown, 'A', false, true, UiKeyEvent{546, true}, {}, false},
        MessageCase{"KeyUp", true, false, kKeyUp, 13, false, true, UiKeyEvent{525, false}, {}, false},
        MessageCase{
            "SystemKeyDownIsADown", true, false, kSysKeyDown, 160, false, true, UiKeyEvent{8192, true}, {}, false},
        MessageCase{"SystemKeyUp", true, false, kSysKeyUp, 163, false, true, UiKeyEvent{4096, false}, {}, false},
        MessageCase{"HeldKeysUpStillReachesTheGame", true, true, kKeyUp, kW, true, true, {}, {}, false},
        MessageCase{
            "HeldMappedKeysUpReachesBoth", true, true, kKeyUp, 13, true, true, UiKeyEvent{525, false}, {}, false},
        MessageCase{"HeldSystemKeysUpStillReachesTheGame", true, true, kSysKeyUp, kAlt, true, true, {}, {}, false},
        MessageCase{"HeldKeysRepeatIsSwallowed", true, true, kKeyDown, kW, false, true, {}, {}, true},
        MessageCase{"FunctionKeyReachesNeither", true, false, kKeyDown, 0x74, false, true, {}, {}, false},
        MessageCase{"DigitReachesNeither", true, false, kKeyUp, '1', false, true, {}, {}, false},
        MessageCase{"Character", true, false, kChar, u'\u00e9', false, true, {}, u'\u00e9', false},
        MessageCase{"NulCharacterSwallowed", true, false, kChar, 0, false, true, {}, {}, false},
        MessageCase{"CharacterBeyondOneUnitSwallowed", true, false, kChar, 0x10000, false, true, {}, {}, false},
        MessageCase{"SystemCharacterForwardedAndPassedOn", true, false, kSysChar, 'f', true, true, {}, {}, false},
        MessageCase{"DeadCharacterPassedOn", true, false, kDeadChar, '^', true, false, {}, {}, false},
        MessageCase{"MouseMessagesPassedOn", true, false, kMouseMove, 0, true, false, {}, {}, false}),
    [](const ::testing::TestParamInfo<MessageCase>& info) { return std::string(info.param.name); });

// A key that goes down while captured stays the overlay's until it is let go, whenever its messages come. A script
// of the window's messages: + and - capture on and off (-E: off while E is down, as the keyboard says then); dK a
// fresh press of K, rK its repeat, cK its character, uK its release; DK and UK the system forms. Keys: E Escape,
// N Enter, F F11, M Alt, and letters as themselves. What the game is given, in the script's words.
TEST(WindowKeys, KeysThatWentDownWhileCapturedStayHiddenUntilReleased) {
  struct Case {
    const char* name;
    const char* script;
    const char* game;
  };
  const Case table[] = {
      {"Escape that closes the chat, held", "+ dE - rE cE rE cE uE", ""},
      {"its character comes after the capture ended", "+ dE - cE uE", ""},
      {"a key pressed after the one that closed it is the game's", "+ dN - rN cN dA cA rA uN uA", "dA cA rA uA"},
      {"F11, seen down before its messages came", "+ -F dF rF uF", ""},
      {"a key whose down the window saw is not awaited again", "+ dE -E rE uE dE uE", "dE uE"},
      {"a key down at the end whose press went elsewhere", "+ -E uE dE uE", "dE uE"},
      {"held from before the capture, the game's throughout", "dW + rW -W rW uW", "dW rW uW"},
      {"held from before, let go and pressed again while captured", "dW + uW dW - rW uW", "dW uW"},
      {"pressed and let go while captured", "+ dA uA - dA cA uA", "dA cA uA"},
      {"a press after a release that went elsewhere is the game's", "+ dE - dE uE", "dE uE"},
      {"system keys alike", "+ DM - UM DM UM", "DM UM"},
      {"free, all of it", "dA cA rA cA uA", "dA cA rA cA uA"},
  };
  auto virtualKey = [](char k) -> uintptr_t {
    switch (k) {
      case 'E':
        return 27;
      case 'N':
        return 13;
      case 'F':
        return 0x7A;
      case 'M':
        return 18;
      default:
        return static_cast<uintptr_t>(k);
    }
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    GameWindowKeys keys;
    bool captured = false;
    std::string game;
    const std::string script = c.script;
    for (size_t at = 0; at < script.size(); ++at) {
      const char step = script[at];
      if (step == ' ') continue;
      if (step == '+' || step == '-') {
        std::bitset<256> down;
        for (; at + 1 < script.size() && script[at + 1] != ' '; ++at) down.set(virtualKey(script[at + 1]));
        if (step == '-') keys.CaptureEnded(down);
        captured = step == '+';
        continue;
      }
      const char k = script[++at];
      const uintptr_t vk = virtualKey(k);
      uint32_t message = 0;
      intptr_t lParam = 1;
      switch (step) {
        case 'd':
        case 'r':
        case 'D':
          message = step == 'D' ? kSysKeyDown : kKeyDown;
          if (step == 'r') lParam |= intptr_t{1} << 30;
          break;
        case 'u':
        case 'U':
          message = step == 'U' ? kSysKeyUp : kKeyUp;
          lParam |= intptr_t{3} << 30;
          break;
        case 'c':
          message = kChar;
          break;
        default:
          FAIL() << "a script slip at " << at;
      }
      const WindowMessageOutcome o = keys.Decide(captured, message, step == 'c' ? vk | 0x20 : vk, lParam);
      if (o.passToGame) game += (game.empty() ? "" : " ") + std::string{step, k};
    }
    EXPECT_EQ(game, c.game);
    EXPECT_FALSE(keys.Hides('E') || keys.Hides(13) || keys.Hides(0x7A) || keys.Hides('A')) << "all let go";
  }
}

// The opening key's character in every order its messages and the overlay's capture can take. A script: N the
// overlay names T, + and - capture on and off, F the capture's end forgets; D a fresh T down, R a held T's repeat,
// U T up, t its character; H, h and J the same for the key H. What the overlay and the game get of the characters.
TEST(OpeningKeyCharacter, OnlyTheOpeningPressesCharacterIsKeptFromTheOverlay) {
  struct Case {
    const char* name;
    const char* script;
    const char* overlay;
    const char* game;
  };
  const Case table[] = {
      {"its character reached the game first", "Dt N+ U DtU HhJ", "th", "t"},
      {"its character reached the game first, its repeats come after", "Dt N+ RtRt U DtU", "t", "t"},
      {"the capture came between down and character", "D N+ tU DtU", "t", ""},
      {"the window saw the press after the capture", "N+ DtU DtU", "t", ""},
      {"a held key's repeats go with it", "D N+ tRtRt U DtU", "t", ""},
      {"a press that types nothing leaves the next one alone", "D N+ U HhJ DtU", "ht", ""},
      {"a capture that ended forgets the press", "N+ -F DtU + DtU", "t", "t"},
      {"named while free, the character goes to the game", "N DtU + DtU", "t", "t"},
  };
  for (const Case& c : table) {
    SCOPED_TRACE(c.name);
    OpeningKeyCharacter opening;
    bool captured = false;
    std::string overlay, game;
    uintptr_t lastDown = 0;
    auto message = [&](uint32_t id, uintptr_t key, intptr_t lParam) {
      const bool dropped = opening.Drops(captured, id, key, lParam);
      if (id != kChar) return;
      if (!dropped) (captured ? overlay : game).push_back(static_cast<char>(key));
    };
    for (const char* step = c.script; *step != 0; ++step) {
      switch (*step) {
        case 'N':
          opening.Name('T');
          break;
        case '+':
          captured = true;
          break;
        case '-':
          captured = false;
          break;
        case 'F':
          opening.Forget();
          break;
        case 'D':
        case 'H':
          lastDown = *step == 'D' ? 'T' : 'H';
          message(kKeyDown, lastDown, 1);
          break;
        case 'R':
          lastDown = 'T';
          message(kKeyDown, 'T', 1 | (1 << 30));
          break;
        case 'U':
        case 'J':
          message(kKeyUp, *step == 'U' ? 'T' : 'H', 1 | (3 << 30));
          break;
        case 't':
        case 'h':
          ASSERT_EQ(lastDown, static_cast<uintptr_t>(*step == 't' ? 'T' : 'H')) << "a script slip";
          message(kChar, static_cast<uintptr_t>(*step), 1);
          break;
        default:
          break;
      }
    }
    EXPECT_EQ(overlay, c.overlay);
    EXPECT_EQ(game, c.game);
  }
}

std::bitset<256> g_keyboardNow;
std::bitset<256> KeyboardNow() { return g_keyboardNow; }
std::bitset<256> Keys(std::initializer_list<size_t> keys) {
  std::bitset<256> set;
  for (const size_t key : keys) set.set(key);
  return set;
}

// The keys down when a capture ends go to the window's side once per end, gathered until it takes them.
TEST(CaptureEndKeys, GivenByEachEndAndGatheredUntilTaken) {
  SetInputCapture(false);
  SetKeysDownSource(&KeyboardNow);
  TakeCaptureEndKeys();
  g_keyboardNow = Keys({27});
  SetInputCapture(true);
  EXPECT_EQ(TakeCaptureEndKeys(), std::nullopt) << "a start gives none";
  SetInputCapture(false);
  EXPECT_EQ(TakeCaptureEndKeys(), Keys({27}));
  EXPECT_EQ(TakeCaptureEndKeys(), std::nullopt) << "taken once";
  SetInputCapture(false);
  EXPECT_EQ(TakeCaptureEndKeys(), std::nullopt) << "no switch, no end";

  SetInputCapture(true);
  SetInputCapture(false);
  g_keyboardNow = Keys({0x7A});
  SetInputCapture(true);
  SetInputCapture(false);
  EXPECT_EQ(TakeCaptureEndKeys(), Keys({27, 0x7A}));

  g_keyboardNow.reset();
  SetInputCapture(true);
  SetInputCapture(false);
  EXPECT_EQ(TakeCaptureEndKeys(), std::nullopt) << "nothing down";
  SetKeysDownSource(nullptr);
}

std::atomic<size_t> g_endingKey{0};
std::bitset<256> EndingKey() { return Keys({g_endingKey.load()}); }

// The window thread reads the flag, then the keys: a message that finds a capture over finds the keys of its end.
TEST(CaptureEndKeys, AMessageThatFindsTheCaptureOverFindsItsKeys) {
  SetInputCapture(false);
  SetKeysDownSource(&EndingKey);
  TakeCaptureEndKeys();
  constexpr uint32_t kEnds = 20000;
  const uint32_t firstEpoch = InputCaptureEpoch();
  std::thread render([] {
    for (uint32_t end = 1; end <= kEnds; ++end) {
      SetInputCapture(true);
      g_endingKey.store(end % 255 + 1);
      SetInputCapture(false);
    }
  });
  std::bitset<256> taken;
  uint32_t missed = 0, checked = 0;
  for (uint32_t epoch = firstEpoch; epoch < firstEpoch + 2 * kEnds;) {
    epoch = InputCaptureEpoch();
    if (const std::optional<std::bitset<256>> keys = TakeCaptureEndKeys()) taken |= *keys;
    if (IsCaptureEpoch(epoch) || epoch == firstEpoch) continue;
    ++checked;
    if (!taken[(epoch - firstEpoch) / 2 % 255 + 1]) ++missed;
  }
  render.join();
  SetKeysDownSource(nullptr);
  EXPECT_GT(checked, 0u);
  EXPECT_EQ(missed, 0u);
}

// The window thread, the game's DirectInput threads and the render thread meet in the queue: nothing is lost
// and each writer's keys stay in their order.
TEST(InputQueue, WritersOnManyThreadsAndOneTaker) {
  TakeUiInput();
  constexpr int kWriters = 4, kEach = 2000;
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([w] {
      for (int i = 0; i < kEach; ++i) {
        QueueMouseMove(1, -1);
        QueueKey(w, i % 2 == 0);
        QueueCharacter(static_cast<char16_t>(u'a' + w));
      }
    });
  }
  int64_t dx = 0, dy = 0;
  std::array<int, kWriters> keys{}, characters{};
  bool inOrder = true;
  const auto take = [&] {
    const UiInputQueue q = TakeUiInput();
    dx += q.dx;
    dy += q.dy;
    for (const UiKeyEvent& k : q.keys) inOrder = inOrder && k.down == (keys[static_cast<size_t>(k.key)]++ % 2 == 0);
    for (const char16_t c : q.characters) ++characters[static_cast<size_t>(c - u'a')];
  };
  for (int i = 0; i < 200; ++i) take();
  for (std::thread& t : writers) t.join();
  take();
  EXPECT_EQ(dx, kWriters * kEach);
  EXPECT_EQ(dy, -kWriters * kEach);
  EXPECT_EQ(keys, (std::array<int, kWriters>{kEach, kEach, kEach, kEach}));
  EXPECT_EQ(characters, (std::array<int, kWriters>{kEach, kEach, kEach, kEach}));
  EXPECT_TRUE(inOrder);
}

// The capture switch and the frame's feed, with ImGui's own event queue as the witness.
class InputFeed : public ::testing::Test {
 protected:
  void SetUp() override {
    SetInputCapture(false);
    ImGui::CreateContext();
    ImGui::GetIO().DisplaySize = ImVec2(640, 360);
  }
  void TearDown() override {
    ImGui::DestroyContext();
    SetInputCapture(false);
  }
  // The events the next frame gets, and the queue left for the frame after.
  static Events Feed() {
    ImGui::GetCurrentContext()->InputEventsQueue.clear();
    FeedInputToImGui();
    return PendingImGuiEvents();
  }
};

TEST_F(InputFeed, CaptureCentresTheCursorOnceAndMovesItByTheQueuedMovement) {
  SetInputCapture(true);
  EXPECT_TRUE(IsInputCaptured());
  EXPECT_TRUE(ImGui::GetIO().MouseDrawCursor);
  EXPECT_EQ(PendingImGuiEvents(), Events{"pos 320,180"});
  QueueMouseMove(5, -3);
  EXPECT_EQ(Feed(), Events{"pos 325,177"});
  SetInputCapture(true);
  EXPECT_EQ(PendingImGuiEvents(), Events{"pos 325,177"}) << "a second switch on leaves the cursor where it is";
  EXPECT_EQ(Feed(), Events{}) << "nothing queued, nothing fed";
}

TEST_F(InputFeed, CursorStaysOnTheDisplay) {
  SetInputCapture(true);
  QueueMouseMove(10000, -10000);
  EXPECT_EQ(Feed(), Events{"pos 639,0"});
  QueueMouseMove(-20000, 500);
  EXPECT_EQ(Feed(), Events{"pos 0,359"});
  ImGui::GetIO().DisplaySize = ImVec2(0, 0);
  QueueMouseMove(3, 3);
  EXPECT_EQ(Feed(), Events{"pos 0,0"}) << "no display: the corner";
}

TEST_F(InputFeed, QueueArrivesInOrderOnceAndOnlyWhileCaptured) {
  QueueKey(546, true);
  QueueCharacter(u'a');
  QueueMouseButton(0, true);
  EXPECT_EQ(Feed(), Events{}) << "not captured: dropped";

  SetInputCapture(true);
  QueueMouseButton(0, true);
  QueueMouseButton(2, false);
  QueueMouseButton(3, true);  // no such button
  QueueMouseWheel(1.0f);
  QueueKey(546, true);
  QueueKey(8192, true);
  QueueKey(546, false);
  QueueCharacter(u'h');
  QueueCharacter(u'\u00e9');
  EXPECT_EQ(Feed(), (Events{"button 0 down", "wheel 1.000000", "key 546 down", "key 8192 down", "key 546 up",
                            "char 104", "char 233"}))
      << "button 2 was already up, so ImGui drops the release";
  EXPECT_EQ(Feed(), Events{}) << "taken whole";
}

TEST_F(InputFeed, ReleaseLetsGoOfTheButtonsHidesTheCursorAndDropsWhatWasQueued) {
  SetInputCapture(true);
  QueueMouseButton(0, true);
  QueueMouseButton(1, true);
  FeedInputToImGui();
  QueueKey(546, true);
  SetInputCapture(false);
  EXPECT_FALSE(IsInputCaptured());
  EXPECT_FALSE(ImGui::GetIO().MouseDrawCursor);
  EXPECT_EQ(PendingImGuiEvents(),
            (Events{"pos 320,180", "button 0 down", "button 1 down", "button 0 up", "button 1 up", "mouse absent"}));
  SetInputCapture(true);
  EXPECT_EQ(Feed(), Events{}) << "the key queued before the release is gone";
}

TEST_F(InputFeed, MouseReadsThroughDirectInputMoveTheCursor) {
  int mouse = 0;
  RecordHookedMouse(&mouse, InputCaptureEpoch());
  SetInputCapture(true);
  // An immediate read of a mouse state: 5 right, 3 up, one notch forward, left button held.
  uint8_t state[16] = {5, 0, 0, 0, 0xFD, 0xFF, 0xFF, 0xFF, 120, 0, 0, 0, 0x80, 0, 0, 0};
  PassDeviceState(&mouse, sizeof state, state, InputCaptureEpoch());
  EXPECT_EQ(Feed(), (Events{"pos 325,177", "button 0 down", "wheel 1.000000"}));
}

}  // namespace
}  // namespace qor::client
