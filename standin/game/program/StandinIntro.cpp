#include "StandinIntro.h"

#include <windows.h>

#include <iterator>

namespace qor::standin {
namespace {

struct Logo {
  const char* file;
  bool withOptions;
};
// Both open functions are used, as the game's player code does.
constexpr Logo kLogos[] = {{"videos\\logos.bik", false}, {"videos/d3t.bik", true}, {"videos\\Menu2KLogo.bik", false}};

}  // namespace

StandinIntro::StandinIntro(StandinGame& game, unsigned videoTicks) : game_(game), videoTicks_(videoTicks) {
  HMODULE bink = LoadLibraryW(L"bink2w64.dll");
  if (bink == nullptr) {
    game_.Log("intro: no video library, videos are black screens");
    return;
  }
  open_ = reinterpret_cast<void* (*)(const char*, unsigned)>(reinterpret_cast<void*>(GetProcAddress(bink, "BinkOpen")));
  openWithOptions_ = reinterpret_cast<void* (*)(const char*, void*, unsigned)>(
      reinterpret_cast<void*>(GetProcAddress(bink, "BinkOpenWithOptions")));
  close_ = reinterpret_cast<void (*)(void*)>(reinterpret_cast<void*>(GetProcAddress(bink, "BinkClose")));
}

void* StandinIntro::OpenVideo(const char* file, bool withOptions) {
  if (withOptions) {
    if (openWithOptions_ == nullptr) return nullptr;
    unsigned char options[64];
    for (unsigned char& b : options) b = 0xCD;
    return openWithOptions_(file, options, 0x100);
  }
  return open_ != nullptr ? open_(file, 0x100) : nullptr;
}

void StandinIntro::CloseVideo() {
  if (video_ != nullptr && close_ != nullptr) close_(video_);
  video_ = nullptr;
}

void StandinIntro::Tick() {
  switch (screen_) {
    case Screen::Logos:
      if (videoLeft_ > 0 && --videoLeft_ > 0) return;
      if (logo_ >= 0 && video_ != nullptr) {
        game_.Log(std::string("intro video ended: ") + kLogos[logo_].file);
        CloseVideo();
      }
      while (++logo_ < static_cast<int>(std::size(kLogos))) {
        video_ = OpenVideo(kLogos[logo_].file, kLogos[logo_].withOptions);
        if (video_ != nullptr) {
          game_.Log(std::string("intro video plays: ") + kLogos[logo_].file);
          videoLeft_ = videoTicks_;
          return;
        }
        game_.Log(std::string("intro video did not open: ") + kLogos[logo_].file);
      }
      game_.Log("press any key screen");
      keyDown_.store(false);
      screen_ = Screen::PressAnyKey;
      return;
    case Screen::PressAnyKey:
      if (!keyDown_.exchange(false)) return;
      game_.Log("a key was pressed on the press any key screen");
      video_ = OpenVideo("videos\\MenuBackground_01.bik", true);
      game_.Log(video_ != nullptr ? "main menu up, its background video plays"
                                  : "main menu up, its background video did not open");
      screen_ = Screen::MainMenu;
      return;
    case Screen::MainMenu:
      return;
  }
}

}  // namespace qor::standin
