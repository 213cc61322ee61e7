#pragma once
// A game that does nothing, counting only its per-frame calls.

#include "tests/support/NullGame.h"

namespace qor::test {

class QuietGame : public NullGame {
 public:
  int renderFrames = 0;

  bool Install(FrameCallback) override { return false; }
  void OnRenderFrame() override { ++renderFrames; }
};

}  // namespace qor::test
