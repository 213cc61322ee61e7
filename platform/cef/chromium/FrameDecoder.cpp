#include "platform/cef/chromium/FrameDecoder.h"

#include <algorithm>
#include <utility>

namespace cef_chromium {
namespace {

bool DecodeFrame(std::string_view png, BgraImage& image, int maxWidth, int maxHeight) {
  return DecodePng(png, image, maxWidth, maxHeight);
}

// A couple of frames in flight between the decoder and whoever paints them; more would only hold memory.
constexpr size_t kSpareImages = 3;

}  // namespace

FrameDecoder::FrameDecoder(Decode decode) : decode_(decode ? std::move(decode) : DecodeFrame) {
  thread_ = std::thread([this] { Run(); });
}

FrameDecoder::~FrameDecoder() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  thread_.join();
}

void FrameDecoder::Submit(const void* source, Frame frame) {
  std::function<void()> dropped;
  {
    std::lock_guard lock(mutex_);
    auto [it, fresh] = waiting_.try_emplace(source);
    if (!fresh) dropped = std::move(it->second.dropped);
    it->second = std::move(frame);
    if (fresh) order_.push_back(source);
  }
  if (dropped) dropped();
  wake_.notify_one();
}

void FrameDecoder::Forget(const void* source) {
  Frame forgotten;
  std::lock_guard lock(mutex_);
  auto it = waiting_.find(source);
  if (it == waiting_.end()) return;
  forgotten = std::move(it->second);
  waiting_.erase(it);
  order_.erase(std::find(order_.begin(), order_.end(), source));
}

void FrameDecoder::Recycle(std::shared_ptr<BgraImage> image) {
  if (!image || image.use_count() != 1) return;
  std::lock_guard lock(mutex_);
  if (spare_.size() < kSpareImages) spare_.push_back(std::move(image));
}

void FrameDecoder::SetDecode(Decode decode) {
  std::lock_guard lock(mutex_);
  decode_ = decode ? std::move(decode) : DecodeFrame;
}

void FrameDecoder::Run() {
  for (;;) {
    Frame frame;
    Decode decode;
    std::shared_ptr<BgraImage> image;
    {
      std::unique_lock lock(mutex_);
      wake_.wait(lock, [this] { return stop_ || !order_.empty(); });
      if (stop_) return;
      auto it = waiting_.find(order_.front());
      order_.pop_front();
      frame = std::move(it->second);
      waiting_.erase(it);
      decode = decode_;
      if (!spare_.empty()) {
        image = std::move(spare_.back());
        spare_.pop_back();
      }
    }
    if (frame.taken) frame.taken();
    if (!image) image = std::make_shared<BgraImage>();
    auto png = DecodeBase64(frame.base64);
    frame.base64 = {};
    if (!png || !decode(*png, *image, frame.maxWidth, frame.maxHeight)) image.reset();
    if (frame.decoded) frame.decoded(std::move(image));
  }
}

}  // namespace cef_chromium
