#pragma once
// Paint frames decoded on a thread of their own, so that whoever receives them never waits behind a decode.
// Each source has at most one frame waiting: a newer one replaces it, and the replaced one goes to its
// `dropped` at once, on the caller's thread (Chromium waits for every frame to be acknowledged). Frames are
// decoded one at a time and each source's in the order they came.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/cef/chromium/PngImage.h"

namespace cef_chromium {

class FrameDecoder {
 public:
  // The PNG's pixels into the image (whose buffer may be reused), within the limits; false when it is no frame.
  using Decode = std::function<bool(std::string_view png, BgraImage& image, int maxWidth, int maxHeight)>;
  struct Frame {
    std::string base64;
    int maxWidth = kMaxPngSide, maxHeight = kMaxPngSide;
    // On the decoder's thread; null when the frame could not be decoded. The image may be handed back through
    // Recycle once used.
    std::function<void(std::shared_ptr<BgraImage>)> decoded;
    std::function<void()> taken;    // on the decoder's thread, as its decode begins
    std::function<void()> dropped;  // replaced while it waited
  };

  explicit FrameDecoder(Decode decode = {});
  // Frames still waiting are let go of without a call. Not to be destroyed from its own callbacks.
  ~FrameDecoder();
  FrameDecoder(const FrameDecoder&) = delete;
  FrameDecoder& operator=(const FrameDecoder&) = delete;

  void Submit(const void* source, Frame frame);
  // The source's waiting frame, if any, is let go of without a call; one being decoded still arrives.
  void Forget(const void* source);
  // A used image's buffer, for a later frame; kept only when nobody else holds the image.
  void Recycle(std::shared_ptr<BgraImage> image);
  // For tests: a different decode, or the real one again with an empty function.
  void SetDecode(Decode decode);

 private:
  void Run();

  std::mutex mutex_;
  std::condition_variable wake_;
  Decode decode_;
  std::map<const void*, Frame> waiting_;
  std::deque<const void*> order_;  // sources with a waiting frame, by when it began waiting
  std::vector<std::shared_ptr<BgraImage>> spare_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace cef_chromium
