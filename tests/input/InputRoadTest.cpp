// End to end: the launcher starts the stand-in game with the client loaded; the client hooks the game's
// DirectInput and window. While nothing captures input, keys and the mouse sent to the game's window from the X
// display still reach the game; the keys that close the chat and the console never do, though they are still held
// when the capture ends.

#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

#include "launcher/LaunchGame.h"
#include "tests/road/RoadProcess.h"
#include "tests/support/Desktop.h"

namespace qor {
namespace {

void X(const std::string& commands) { qor::test::StartXdotool("Mafia II: Definitive Edition", commands); }

class InputRoad : public ::testing::Test {
 protected:
  InputRoad() : f(test::BuiltFile(QOR_CLIENT_DLL)) {}

  void Start() {
    SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"40000");
    const launcher::LaunchResult r = launcher::LaunchGame(f.gameExe.wstring(), f.client.wstring());
    game = std::make_unique<test::GameProcess>(r.processId);
    ASSERT_TRUE(r.ok) << r.error;
    ASSERT_TRUE(test::WaitForText(f.gameLog, "input: DirectInput keyboard and mouse ready"))
        << test::ReadWholeFile(f.gameLog);
    ASSERT_TRUE(test::WaitForText(f.clientLog, "[input] game window messages attached"))
        << test::ReadWholeFile(f.clientLog);
    ASSERT_TRUE(test::WaitForText(f.clientLog, "[d3d11] overlay ready")) << test::ReadWholeFile(f.clientLog);
  }

  // Waits for the key the commands end with, by its window key-down line.
  void WaitForGameKey(const char* line) {
    ASSERT_TRUE(test::WaitForText(f.gameLog, line, std::chrono::milliseconds(20000)))
        << line << "\n"
        << test::ReadWholeFile(f.gameLog) << test::ReadWholeFile(f.clientLog);
  }

  size_t Count(const std::string& text) const {
    const std::string log = test::ReadWholeFile(f.gameLog);
    size_t n = 0;
    for (size_t at = log.find(text); at != std::string::npos; at = log.find(text, at + 1)) ++n;
    return n;
  }

  // Holds W and presses `press` until the game's immediate keyboard reads W released while it is still held: the
  // overlay took the input. The overlay reads T and F11 by their state once a frame, so `press` holds its key longer
  // than a frame; one no frame saw (they come slowly while the game starts) is tried again. W is left held for the
  // caller's next commands to let go.
  void OpenOverlayWith(const std::string& press) {
    const char* released = "input: DirectInput key 0x11 up";
    const size_t before = Count(released);
    X("windowfocus --sync keydown w sleep 0.3 " + press);
    for (int attempt = 0; attempt < 5; ++attempt) {
      for (const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(3);
           std::chrono::steady_clock::now() < until; Sleep(50)) {
        if (Count(released) > before) return;
      }
      X(press);
    }
    FAIL() << "the overlay never opened\n" << test::ReadWholeFile(f.gameLog) << test::ReadWholeFile(f.clientLog);
  }

  // Every view the stand-in logs of one key: its window messages, its characters, its DirectInput state and items.
  static void ExpectNothingOf(const std::string& log, unsigned virtualKey, unsigned keyCode, const char* name) {
    char window[32], character[40], state[40], item[48];
    snprintf(window, sizeof window, "window key 0x%02X ", virtualKey);
    snprintf(character, sizeof character, "window character 0x%04X", virtualKey);
    snprintf(state, sizeof state, "DirectInput key 0x%02X ", keyCode);
    snprintf(item, sizeof item, "DirectInput key item 0x%02X ", keyCode);
    for (const char* seen : {window, character, state, item}) {
      EXPECT_EQ(log.find(seen), std::string::npos) << name << ": " << seen << "\n" << log;
    }
  }

  test::LauncherFolder f;
  std::unique_ptr<test::GameProcess> game;
};

TEST_F(InputRoad, HookedGameStillGetsItsInputWhileNothingCaptures) {
  ASSERT_NO_FATAL_FAILURE(Start());
  EXPECT_NE(test::ReadWholeFile(f.clientLog).find("[input] DirectInput devices hooked"), std::string::npos);

  X("windowfocus --sync mousemove --window %1 --sync 300 200 key a");
  for (const char* line :
       {"input: window key 0x41 down", "input: window character 0x0061", "input: DirectInput key item 0x1E down"}) {
    EXPECT_TRUE(test::WaitForText(f.gameLog, line)) << line << "\n" << test::ReadWholeFile(f.gameLog);
  }
  // Wine's DirectInput mouse measures a move from where it finds the pointer, which it asks of the display when the
  // pointer has been still for a while, and then finds it moved already: a lone small move may read as none.
  bool moved = false;
  for (int attempt = 0; attempt < 5 && !moved; ++attempt) {
    X("mousemove_relative --sync -- 5 -3");
    moved = test::WaitForText(f.gameLog, "input: DirectInput mouse moved", std::chrono::milliseconds(2000));
  }
  EXPECT_TRUE(moved) << test::ReadWholeFile(f.gameLog);
}

// The chat opened with T is closed once with Escape and once with Enter, each held for a second so that the window
// repeats it; N after the first and B after the second reach the game, so the chat was closed each time.
TEST_F(InputRoad, TheKeysThatCloseTheChatNeverReachTheGame) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(OpenOverlayWith("keydown t sleep 0.2 keyup t"));
  X("keyup w sleep 0.3 type --delay 50 --args 1 hi sleep 0.3 keydown Escape sleep 1 keyup Escape sleep 0.5 key n");
  ASSERT_NO_FATAL_FAILURE(WaitForGameKey("input: window key 0x4E down"));
  ASSERT_NO_FATAL_FAILURE(OpenOverlayWith("keydown t sleep 0.2 keyup t"));
  X("keyup w sleep 0.3 type --delay 50 --args 1 ok sleep 0.3 keydown Return sleep 1 keyup Return sleep 0.5 key b");
  ASSERT_NO_FATAL_FAILURE(WaitForGameKey("input: window key 0x42 down"));
  const std::string log = test::ReadWholeFile(f.gameLog);
  ExpectNothingOf(log, VK_ESCAPE, 0x01, "Escape");
  ExpectNothingOf(log, VK_RETURN, 0x1C, "Enter");
}

// F11 closes the console by its state, which the overlay may see before the window gets its press. W, held when the
// console opened and let go while it is open, marks in the game's log where the closing press begins; it is let go
// once the opening press has ended, whose release the game is given when it was given the press.
TEST_F(InputRoad, TheF11ThatClosesTheConsoleNeverReachesTheGame) {
  ASSERT_NO_FATAL_FAILURE(Start());
  ASSERT_NO_FATAL_FAILURE(OpenOverlayWith("keydown F11 sleep 0.2 keyup F11"));
  X("sleep 0.5 keyup w sleep 0.5 keydown F11 sleep 1 keyup F11 sleep 0.5 key n");
  ASSERT_NO_FATAL_FAILURE(WaitForGameKey("input: window key 0x4E down"));
  const std::string log = test::ReadWholeFile(f.gameLog);
  const size_t open = log.rfind("input: window key 0x57 up");
  ASSERT_NE(open, std::string::npos) << "W's release reaches the game while the console is open\n" << log;
  ExpectNothingOf(log.substr(open), VK_F11, 0x57, "F11");
}

}  // namespace
}  // namespace qor
