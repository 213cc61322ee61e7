// What Chromium sends the client over its DevTools connection: WebSocket frames as the reader takes them off
// the stream, the DevTools messages in them, base64, and the PNG paint frames in them.

#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/cef/chromium/DevToolsMessage.h"
#include "platform/cef/chromium/PngImage.h"
#include "platform/cef/chromium/WebSocketFrames.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string_view input(reinterpret_cast<const char*>(data), size);
  using namespace cef_chromium;

  std::string buffer(input);
  ServerFrame frame;
  MessageJoiner joiner(1000);
  bool joining = true;
  for (;;) {
    size_t before = buffer.size();
    FrameRead read = TakeServerFrame(buffer, frame, 1000);
    if (read != FrameRead::Frame) break;
    if (frame.payload.size() > 1000 || buffer.size() + frame.payload.size() + 2 > before) std::abort();
    if (!joining || frame.opcode >= kClose) continue;
    MessageJoiner::Result joined = joiner.Add(frame);
    if (joined == MessageJoiner::Result::Whole && joiner.Message().size() > 1000) std::abort();
    joining = joined == MessageJoiner::Result::Pending || joined == MessageJoiner::Result::Whole;
  }

  // A frame or reply whose data is cut out, however small, reads as the JSON parser reads it.
  for (const char* head : {R"({"method":"Page.screencastFrame","params":{"data":")", R"({"id":1,"result":{"data":")"}) {
    std::string text = head;
    text += input;
    const nlohmann::json expected = nlohmann::json::parse(text, nullptr, false);
    const nlohmann::json read = ParseDevToolsMessage(text, 0);
    if (read.is_discarded() != expected.is_discarded() || (!expected.is_discarded() && read != expected)) std::abort();
  }

  if (auto bytes = DecodeBase64(input)) {
    if (DecodeBase64(EncodeBase64(*bytes)) != bytes) std::abort();
  }
  if (DecodeBase64(EncodeBase64(input)) != std::string(input)) std::abort();

  // Within a view's size, as the runtime decodes its frames.
  if (auto image = DecodePng(input, 1920, 1080)) {
    if (image->width <= 0 || image->height <= 0 || image->width > 1920 || image->height > 1080 ||
        image->bgra.size() != static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4) {
      std::abort();
    }
  }
  return 0;
}
