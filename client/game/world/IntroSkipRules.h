#pragma once
// The intro-video skip's decisions: which videos are refused, when the main menu shows, and the Space presses
// that get the game past its "press any key" screen. No Windows here; the hooks and the keyboard are glue.

#include <atomic>
#include <cstdint>
#include <functional>
#include <string_view>

namespace qor::client {

// The part after the last '/' or '\', the whole text when it has neither.
std::string_view FileNamePart(std::string_view path);

struct IntroSkipTimings {
  int64_t firstPressAfter = 1'500'000'000;  // after the last refused logo
  int64_t pressInterval = 1'000'000'000;    // between two press attempts
  int64_t holdFor = 150'000'000;            // how long Space stays down
  int64_t giveUpAfter = 180'000'000'000;    // the menu never came
};

// The pump's reach into the game's window.
class IAnyKeyKeyboard {
 public:
  virtual ~IAnyKeyKeyboard() = default;
  virtual bool GameWindowInFront() = 0;
  virtual void SendSpace(bool down) = 0;
};

class IntroSkip {
 public:
  // clock: steady nanoseconds.
  explicit IntroSkip(std::function<int64_t()> clock, IntroSkipTimings timings = {});

  // Whether the video must not open; notes the refusal and the main menu's background video. Any thread.
  bool ShouldSkipVideo(const char* fileName);
  bool IsMainMenuReached() const { return mainMenuReached_.load(std::memory_order_acquire); }

  // Once a frame, render thread only.
  void PressAnyKeyPump(IAnyKeyKeyboard& keyboard);

  bool done() const { return done_; }

 private:
  std::function<int64_t()> clock_;
  IntroSkipTimings timings_;
  // Shared with the video threads.
  std::atomic<int64_t> lastSkip_{0};
  std::atomic<bool> mainMenuReached_{false};
  // Render thread only.
  bool keyDown_ = false;
  int64_t releaseAt_ = 0;
  int64_t nextPressAt_ = 0;
  bool done_ = false;
};

}  // namespace qor::client
