#pragma once
// What the frame driver needs of the page layer to show its pages: their painted frames and the mouse.

#include <cstdint>
#include <functional>
#include <string>

namespace qor::client {

class PageFrameSource {
 public:
  // Rows of width x 4 BGRA bytes, top row first; the bytes are valid only during the call.
  using FrameVisitor =
      std::function<void(const std::string& page, int32_t width, int32_t height, const uint8_t* bgra, uint64_t serial)>;

  virtual ~PageFrameSource() = default;
  virtual void ResizePages(int32_t width, int32_t height) = 0;
  // Once for every visible page that has a painted frame.
  virtual void ForEachVisibleFrame(const FrameVisitor& visit) = 0;
  virtual bool HasFocusedPage() = 0;
  virtual void ForwardMouse(int32_t x, int32_t y, bool left, bool right, bool middle, float wheel) = 0;
};

}  // namespace qor::client
