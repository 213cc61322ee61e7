#pragma once
// The game's start-up screens before its main menu: three logo videos, the "press any key" screen, then the
// menu with its background video. Videos open through the video library beside the game (bink2w64.dll).

#include <atomic>
#include <string>

#include "standin/game/image/StandinGame.h"

namespace qor::standin {

class StandinIntro {
 public:
  // videoTicks: how many logic ticks a video that opened runs.
  StandinIntro(StandinGame& game, unsigned videoTicks);
  // Logic thread, once per tick until the menu is up.
  void Tick();
  // Any key that reaches the game's window; window thread.
  void KeyDown() { keyDown_.store(true); }
  bool InMainMenu() const { return screen_ == Screen::MainMenu; }

 private:
  enum class Screen { Logos, PressAnyKey, MainMenu };
  void* OpenVideo(const char* file, bool withOptions);
  void CloseVideo();

  StandinGame& game_;
  unsigned videoTicks_;
  Screen screen_ = Screen::Logos;
  int logo_ = -1;
  void* video_ = nullptr;
  unsigned videoLeft_ = 0;
  std::atomic<bool> keyDown_{false};
  void* (*open_)(const char*, unsigned) = nullptr;
  void* (*openWithOptions_)(const char*, void*, unsigned) = nullptr;
  void (*close_)(void*) = nullptr;
};

}  // namespace qor::standin
