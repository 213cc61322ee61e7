// Real keystrokes and mouse input from the X display (xdotool) into a window that takes its input as the
// stand-in game does, with the client's input hooks and overlay frame on it: while captured the game reads
// nothing and the overlay gets the keys and the mouse; while free the game gets them all.

#include <windows.h>

#include <gtest/gtest.h>
#include <imgui.h>

#include <algorithm>
#include <cfloat>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "StandinInput.h"
#include "StandinRender.h"
#include "client/runtime/frame/DxgiHooks.h"
#include "client/runtime/input/DirectInputHooks.h"
#include "client/runtime/input/InputCapture.h"
#include "client/runtime/overlay/ChatWindow.h"
#include "client/runtime/overlay/OverlayPlatform.h"
#include "platform/hook/HookEngine.h"
#include "shared/Log.h"
#include "tests/support/Desktop.h"

namespace qor::client {
namespace {

constexpr std::chrono::milliseconds kWait{10000};  // for input to arrive through X and Wine

// What the overlay's frames saw of ImGui's input.
struct Overlay {
  std::u16string typed;
  std::set<int> pressed;
  ImVec2 mouse{-FLT_MAX, -FLT_MAX};
  bool leftDown = false;
  float wheel = 0.0f;
};

bool g_wantCapture = false;
// As a script window or a page does that a click closes: the capture ends in the frame that sees the button down.
bool g_clickEndsCapture = false;
Overlay g_overlay;
int g_forwardedKeyMessages = 0;
// When set, the frame is the chat's, which decides the capture, on the system's keys.
ChatWindow* g_chat = nullptr;
std::vector<std::string> g_sent;

// As the overlay does each frame: say whether it captures, then use ImGui's input.
void OverlayFrame() {
  if (g_chat != nullptr) {
    static const std::unique_ptr<OverlayPlatform> platform = MakeSystemOverlayPlatform();
    g_chat->Draw(
        false, [](const std::string& text) { g_sent.push_back(text); }, *platform);
    SetInputCapture(g_chat->open());
    return;
  }
  SetInputCapture(g_wantCapture);
  const ImGuiIO& io = ImGui::GetIO();
  for (const ImWchar c : io.InputQueueCharacters) g_overlay.typed.push_back(static_cast<char16_t>(c));
  for (int key = ImGuiKey_NamedKey_BEGIN; key < ImGuiKey_GamepadStart; ++key) {
    if (ImGui::IsKeyPressed(static_cast<ImGuiKey>(key), false)) g_overlay.pressed.insert(key);
  }
  g_overlay.mouse = io.MousePos;
  g_overlay.leftDown = g_overlay.leftDown || io.MouseDown[0];
  if (g_clickEndsCapture && io.MouseDown[0]) g_wantCapture = false;
  g_overlay.wheel += io.MouseWheel;
}

void RecordForward(uint32_t message, uintptr_t, intptr_t) {
  if (message >= WM_KEYDOWN && message <= WM_CHAR) ++g_forwardedKeyMessages;
}

LRESULT CALLBACK GameProc(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
  StandinInputWindowMessage(message, wparam, lparam);
  return DefWindowProcW(window, message, wparam, lparam);
}

struct Seen : StandinInputSeen {
  Seen() : StandinInputSeen{} {}
  void Add(const StandinInputSeen& s) {
    windowKeys += s.windowKeys;
    windowChars += s.windowChars;
    keyboardKeys += s.keyboardKeys;
    keyboardItems += s.keyboardItems;
    mouseX += s.mouseX;
    mouseY += s.mouseY;
    mouseWheel += s.mouseWheel;
    mouseButtons += s.mouseButtons;
    windowKeyUps += s.windowKeyUps;
  }
};

class InputCaptureX : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    const hook::HookStatus status = hook::InitializeHooks();
    ASSERT_TRUE(status == hook::HookStatus::Ok || status == hook::HookStatus::AlreadyInitialized);
    ASSERT_TRUE(HookDirectInput());
    ASSERT_TRUE(InstallDxgiHooks(OverlayFrame));
    SetKeyForwarder(RecordForward);

    WNDCLASSW wc{};
    wc.lpfnWndProc = GameProc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.lpszClassName = L"qor_input_capture_game";
    RegisterClassW(&wc);
    title_ = "qor input capture " + std::to_string(GetCurrentProcessId());
    const std::wstring wideTitle(title_.begin(), title_.end());
    RECT rect{0, 0, 640, 360};
    AdjustWindowRect(&rect, WS_OVERLAPPEDWINDOW, FALSE);
    window_ = CreateWindowW(wc.lpszClassName, wideTitle.c_str(), WS_OVERLAPPEDWINDOW, 0, 0, rect.right - rect.left,
                            rect.bottom - rect.top, nullptr, nullptr, wc.hInstance, nullptr);
    ASSERT_NE(window_, nullptr);
    ShowWindow(window_, SW_SHOW);
    ASSERT_NE(StandinInputOpen(window_, nullptr), 0);
    const char* why = "";
    renderer_ = StandinRendererCreate(window_, STANDIN_SWAP_CHAIN_CLASSIC, &why);
    ASSERT_NE(renderer_, nullptr) << why;
  }
  static void TearDownTestSuite() {
    if (renderer_ != nullptr) StandinRendererDestroy(renderer_);
    if (window_ != nullptr) DestroyWindow(window_);
  }

  // One frame of the game: its messages, its DirectInput reads, its present with the client's overlay frame.
  static void Frame() {
    Pump();
    Present();
  }
  static void Pump() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
      TranslateMessage(&message);
      DispatchMessageW(&message);
    }
  }
  // A frame whose window messages wait for the next one.
  static void Present() {
    StandinInputFrame();
    ASSERT_TRUE(SUCCEEDED(StandinRendererFrame(renderer_)));
    StandinInputSeen s{};
    StandinInputTake(&s);
    seen_.Add(s);
    Sleep(10);
  }
  // Frames until `done` holds or the wait is over; then `settle` more frames.
  static bool FramesUntil(const std::function<bool()>& done, int settle = 5) {
    const auto until = std::chrono::steady_clock::now() + kWait;
    bool held = false;
    while (!(held = done()) && std::chrono::steady_clock::now() < until) Frame();
    for (int i = 0; i < settle; ++i) Frame();
    return held;
  }
  static void Frames(int n) {
    for (int i = 0; i < n; ++i) Frame();
  }
  static void X(const std::string& commands) { ::qor::test::StartXdotool(title_, commands); }
  // Starts a phase: the window in front with the pointer resting at a new spot in it, then the capture as asked,
  // and nothing counted yet. The pointer moves while free, so that the overlay's cursor starts in the middle.
  static void Begin(bool capture) {
    g_wantCapture = false;
    static int phase = 0;
    POINT spot{200 + 10 * (++phase % 5), 150};
    ClientToScreen(window_, &spot);
    X("windowfocus --sync mousemove --sync " + std::to_string(spot.x) + " " + std::to_string(spot.y));
    ASSERT_TRUE(FramesUntil([spot] {
      POINT at{};
      GetCursorPos(&at);
      return GetForegroundWindow() == window_ && at.x == spot.x && at.y == spot.y;
    }));
    g_wantCapture = capture;
    Frames(5);
    seen_ = Seen{};
    g_overlay = Overlay{};
    g_forwardedKeyMessages = 0;
  }

  static inline HWND window_ = nullptr;
  static inline StandinRenderer* renderer_ = nullptr;
  static inline std::string title_;
  static inline Seen seen_;
};

TEST_F(InputCaptureX, WhileCapturedTheOverlayGetsTheInputAndTheGameNone) {
  Begin(true);
  ASSERT_TRUE(IsInputCaptured());
  EXPECT_FLOAT_EQ(ImGui::GetIO().MousePos.x, 320.0f) << "the overlay's cursor starts in the middle";
  EXPECT_FLOAT_EQ(ImGui::GetIO().MousePos.y, 180.0f);

  // X is held over many frames, so the game's immediate keyboard state would show it; so is the button.
  X("key a h i Return F5 1 keydown x sleep 0.3 keyup x mousemove_relative --sync -- 5 -3 "
    "mousedown 1 sleep 0.3 mouseup 1 click 4");
  EXPECT_TRUE(FramesUntil([] { return g_overlay.wheel != 0.0f && g_overlay.typed.size() >= 6; }));

  EXPECT_EQ(g_overlay.typed, u"ahi\r1x") << "the characters, F5 having none";
  EXPECT_TRUE(g_overlay.leftDown);
  EXPECT_EQ(g_overlay.pressed, (std::set<int>{ImGuiKey_A, ImGuiKey_Enter, ImGuiKey_X}))
      << "only mapped keys reach ImGui: not H, I, F5 or 1";
  EXPECT_FLOAT_EQ(g_overlay.mouse.x, 325.0f);
  EXPECT_FLOAT_EQ(g_overlay.mouse.y, 177.0f);
  EXPECT_FLOAT_EQ(g_overlay.wheel, 1.0f);
  EXPECT_GE(g_forwardedKeyMessages, 14) << "down, up and character messages go to the page layer as well";

  EXPECT_EQ(seen_.windowKeys, 0);
  EXPECT_EQ(seen_.windowChars, 0);
  EXPECT_EQ(seen_.keyboardKeys, 0);
  EXPECT_EQ(seen_.keyboardItems, 0);
  EXPECT_EQ(seen_.mouseX, 0);
  EXPECT_EQ(seen_.mouseY, 0);
  EXPECT_EQ(seen_.mouseWheel, 0);
  EXPECT_EQ(seen_.mouseButtons, 0);

  const std::vector<std::string> lines = GetRecentLogLines();
  for (const char* text : {"[input] DirectInput devices hooked", "[input] game window messages attached"}) {
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [text](const std::string& line) { return line.find(text) != std::string::npos; }),
              1)
        << text;
  }
}

StandinInputHeld HeldNow() {
  StandinInputHeld held;
  StandinInputHeldNow(&held);
  return held;
}

// T opens the chat, and "thanks" typed right after it arrives whole: the opening press's letter stays out of the
// chat whether the window got the press before the capture began (the letter went to the game) or after it.
TEST_F(InputCaptureX, TheChatOpenedByTGetsEveryLetterTypedAfterIt) {
  for (const bool windowLate : {false, true}) {
    SCOPED_TRACE(windowLate ? "the window saw the press after the capture" : "the window saw the press first");
    Begin(false);
    ChatWindow chat;
    g_chat = &chat;
    g_sent.clear();
    X("keydown t");
    if (windowLate) {
      // Wine reads the key from the display into the queue here; the frame opens the chat before the window
      // procedure is given the message.
      const auto until = std::chrono::steady_clock::now() + kWait;
      MSG peek;
      while ((GetAsyncKeyState('T') & 0x8000) == 0 && std::chrono::steady_clock::now() < until) {
        PeekMessageW(&peek, nullptr, 0, 0, PM_NOREMOVE);
        Sleep(5);
      }
      Present();
      ASSERT_TRUE(chat.open());
    } else {
      // The window is given the press and its letter before a frame sees the key.
      const auto until = std::chrono::steady_clock::now() + kWait;
      while (!HeldNow().windowKeys['T'] && std::chrono::steady_clock::now() < until) {
        Pump();
        Sleep(5);
      }
      Pump();
    }
    ASSERT_TRUE(FramesUntil([&] { return chat.open(); }));
    X("keyup t sleep 0.2 type --delay 50 --args 1 thanks sleep 0.3 key Return");
    EXPECT_TRUE(FramesUntil([] { return !g_sent.empty(); }));
    g_chat = nullptr;
    EXPECT_EQ(g_sent, std::vector<std::string>{"thanks"});
    EXPECT_EQ(seen_.windowChars, windowLate ? 0 : 1) << "the opening letter goes to the game only when it got there";
  }
  g_wantCapture = false;
  Frames(3);
}

// Keys held down for the game when the overlay takes the input, and let go while it has it, are let go for the game
// too: by its window's messages and by its buffered keyboard; its immediate state reads them up all along.
TEST_F(InputCaptureX, KeysHeldWhenTheCaptureBeginsAreLetGoForTheGame) {
  constexpr int kDikW = 0x11, kDikF11 = 0x57;
  Begin(false);
  X("keydown w keydown F11");
  ASSERT_TRUE(FramesUntil([] {
    const StandinInputHeld held = HeldNow();
    return held.windowKeys['W'] && held.windowKeys[VK_F11] && held.keyboardItems[kDikW] && held.keyboardItems[kDikF11];
  }));
  g_wantCapture = true;
  Frames(5);
  ASSERT_TRUE(IsInputCaptured());
  EXPECT_FALSE(HeldNow().keyboardKeys[kDikW]) << "the immediate state reads zeros while captured";

  X("keyup w keyup F11");
  EXPECT_TRUE(FramesUntil(
      [] { return (GetAsyncKeyState('W') & 0x8000) == 0 && (GetAsyncKeyState(VK_F11) & 0x8000) == 0; }, 10));
  const StandinInputHeld held = HeldNow();
  EXPECT_FALSE(held.windowKeys['W']);
  EXPECT_FALSE(held.windowKeys[VK_F11]);
  EXPECT_FALSE(held.keyboardItems[kDikW]);
  EXPECT_FALSE(held.keyboardItems[kDikF11]);

  g_wantCapture = false;
  Frames(5);
  const StandinInputHeld after = HeldNow();
  EXPECT_FALSE(after.keyboardKeys[kDikW]);
  EXPECT_FALSE(after.windowKeys['W']);
}

// The click that closes a script window or a page is the overlay's: the button is still held when the capture ends,
// and the game reads it up until it is let go; the next click is the game's.
TEST_F(InputCaptureX, TheClickThatEndsTheCaptureNeverReachesTheGame) {
  Begin(true);
  g_clickEndsCapture = true;
  X("mousedown 1 sleep 0.5 mouseup 1");
  ASSERT_TRUE(FramesUntil([] { return g_overlay.leftDown && !IsInputCaptured(); }, 0));
  g_clickEndsCapture = false;
  EXPECT_TRUE(FramesUntil([] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0; }, 10));
  EXPECT_EQ(seen_.mouseButtons, 0) << "the game never read the button down";

  X("mousedown 1 sleep 0.3 mouseup 1");
  EXPECT_TRUE(FramesUntil([] { return seen_.mouseButtons > 0; }));
  EXPECT_EQ(seen_.mouseButtons, 1);
}

TEST_F(InputCaptureX, WhileFreeTheGameGetsEverythingAndTheOverlayNothing) {
  Begin(true);
  X("mousedown 1");
  ASSERT_TRUE(FramesUntil([] { return g_overlay.leftDown; }));
  Begin(false);
  EXPECT_FALSE(IsInputCaptured());
  EXPECT_EQ(ImGui::GetIO().MousePos.x, -FLT_MAX) << "the overlay's cursor is gone";
  EXPECT_FALSE(ImGui::GetIO().MouseDown[0]) << "the button held while captured is let go";
  X("mouseup 1");
  ASSERT_TRUE(FramesUntil([] { return (GetAsyncKeyState(VK_LBUTTON) & 0x8000) == 0; }));
  seen_ = Seen{};

  X("key a Return F5 keydown x sleep 0.3 keyup x mousemove_relative --sync -- 5 -3 click 4");
  EXPECT_TRUE(FramesUntil([] { return seen_.mouseWheel != 0 && seen_.keyboardItems >= 4; }));

  EXPECT_EQ(seen_.windowKeys, 4) << "A, Return, F5 and X";
  EXPECT_EQ(seen_.windowChars, 3);
  EXPECT_EQ(seen_.keyboardItems, 4);
  EXPECT_GE(seen_.keyboardKeys, 1) << "the held X in the immediate state";
  EXPECT_EQ(seen_.mouseX, 5);
  EXPECT_EQ(seen_.mouseY, -3);
  EXPECT_EQ(seen_.mouseWheel, 120);
  EXPECT_EQ(g_overlay.typed, u"");
  EXPECT_TRUE(g_overlay.pressed.empty());
  EXPECT_EQ(g_overlay.wheel, 0.0f);
  EXPECT_EQ(g_forwardedKeyMessages, 0);
}

}  // namespace
}  // namespace qor::client
