#pragma once
// What the window shows until the launcher's screens exist: an empty frame with the logo and the name.

#include "launcher/Fonts.h"
#include "launcher/LauncherWindow.h"

namespace qor::launcher {

class BrandFrame : public LoopClient {
 public:
  explicit BrandFrame(const LauncherFonts& fonts) : fonts_(fonts) {}
  bool RestartRequested() override { return false; }
  void Tick() override {}
  void Draw() override;

 private:
  LauncherFonts fonts_;
};

}  // namespace qor::launcher
