#pragma once
// The page layer as the frame driver sees it: painted frames, page size and the mouse.

#include "client/runtime/frame/PageFrameSource.h"
#include "client/web/CefWebLayer.h"

namespace qor::client {

class CefPageFrames final : public PageFrameSource {
 public:
  explicit CefPageFrames(CefWebLayer& layer) : layer_(layer) {}
  void ResizePages(int32_t width, int32_t height) override { layer_.ResizePages(width, height); }
  void ForEachVisibleFrame(const FrameVisitor& visit) override {
    layer_.ForEachVisibleFrame([&](const std::string& page, int width, int height, const uint8_t* bgra,
                                   uint64_t serial) { visit(page, width, height, bgra, serial); });
  }
  bool HasFocusedPage() override { return layer_.HasFocusedPage(); }
  void ForwardMouse(int32_t x, int32_t y, bool left, bool right, bool middle, float wheel) override {
    layer_.ForwardMouse(x, y, left, right, middle, wheel);
  }

 private:
  CefWebLayer& layer_;
};

}  // namespace qor::client
