#include "client/game/world/IntroSkipRules.h"

#include <array>
#include <string>
#include <utility>

#include "shared/AsciiText.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

constexpr std::array<std::string_view, 3> kLogoVideos = {"logos.bik", "d3t.bik", "menu2klogo.bik"};
constexpr std::string_view kMainMenuPrefix = "menubackground";

bool EqualsLowered(std::string_view text, std::string_view lower) {
  if (text.size() != lower.size()) return false;
  for (size_t i = 0; i < text.size(); ++i)
    if (AsciiLower(text[i]) != lower[i]) return false;
  return true;
}

}  // namespace

std::string_view FileNamePart(std::string_view path) {
  const size_t slash = path.find_last_of("/\\");
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

IntroSkip::IntroSkip(std::function<int64_t()> clock, IntroSkipTimings timings)
    : clock_(std::move(clock)), timings_(timings) {}

bool IntroSkip::ShouldSkipVideo(const char* fileName) {
  if (fileName == nullptr) return false;
  const std::string_view name = FileNamePart(fileName);
  for (std::string_view logo : kLogoVideos) {
    if (EqualsLowered(name, logo)) {
      LogFormat("[video] skipping {}", fileName);
      const int64_t now = clock_();
      // 0 means "none refused yet", so a clock at 0 still counts as a refusal.
      lastSkip_.store(now != 0 ? now : 1, std::memory_order_release);
      return true;
    }
  }
  if (name.size() >= kMainMenuPrefix.size() && EqualsLowered(name.substr(0, kMainMenuPrefix.size()), kMainMenuPrefix))
    mainMenuReached_.store(true, std::memory_order_release);
  LogFormat("[video] playing {}", fileName);
  return false;
}

void IntroSkip::PressAnyKeyPump(IAnyKeyKeyboard& keyboard) {
  const int64_t now = clock_();
  if (keyDown_ && now >= releaseAt_) {
    keyboard.SendSpace(false);
    keyDown_ = false;
  }
  const int64_t lastSkip = lastSkip_.load(std::memory_order_acquire);
  if (done_ || lastSkip == 0) return;
  if (IsMainMenuReached()) {
    Log("[video] main menu reached");
    done_ = true;
    return;
  }
  const int64_t elapsed = now - lastSkip;
  if (elapsed > timings_.giveUpAfter) {
    Log("[video] gave up skipping the \"press any key\" screen");
    done_ = true;
    return;
  }
  if (keyDown_ || elapsed < timings_.firstPressAfter) return;
  if (now < nextPressAt_) return;
  nextPressAt_ = now + timings_.pressInterval;
  if (!keyboard.GameWindowInFront()) return;
  keyboard.SendSpace(true);
  keyDown_ = true;
  releaseAt_ = now + timings_.holdFor;
  Log("[video] pressed a key for the \"press any key\" screen");
}

}  // namespace qor::client
