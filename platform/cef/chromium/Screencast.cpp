#include "platform/cef/chromium/Screencast.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/cef/chromium/ChromiumBrowser.h"
#include "platform/cef/chromium/FrameDecoder.h"
#include "platform/cef/chromium/JsonFields.h"
#include "platform/cef/chromium/RuntimeLog.h"

namespace cef_chromium {

using Json = nlohmann::json;

void Screencast::StartOnUi() {
  CefRefPtr<Browser> self(&browser_);
  browser_.Command("Page.startScreencast", {{"format", "png"}, {"everyNthFrame", 1}}, [self](const Json& reply) {
    if (Field(reply, "error").is_object()) {
      RuntimeLog(LogLevel::Error, "Page.startScreencast failed: " + self->PageUrl() + " is not drawn");
    }
  });
}

void Screencast::Grow(int width, int height) {
  std::lock_guard lock(mutex_);
  width_ = std::max(width_, width);
  height_ = std::max(height_, height);
}

void Screencast::CaptureOnUi() {
  const Browser::PageState state = browser_.State();
  if (state.closed || state.hidden) return;
  CefRefPtr<Browser> self(&browser_);
  browser_.Command("Page.captureScreenshot", {{"format", "png"}}, [self, this](const Json& reply) {
    if (!Field(reply, "result").is_object()) return;
    Decode(Text(Field(reply, "result"), "data"), Json());
  });
}

void Screencast::OnFrame(Json& params) {
  // Megabytes of it, moved rather than copied.
  auto data = params.find("data");
  std::string base64 = data != params.end() && data->is_string() ? std::move(data->get_ref<std::string&>()) : "";
  Decode(std::move(base64), Field(params, "sessionId"));
}

void Screencast::ClearOnUi(CefRefPtr<CefClient> client) {
  auto handler = client ? client->GetRenderHandler() : nullptr;
  if (!handler) return;
  CefRect rect;
  handler->GetViewRect(&browser_, rect);
  if (rect.width <= 0 || rect.height <= 0) return;
  std::vector<uint8_t> clear(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 4, 0);
  handler->OnPaint(&browser_, PET_VIEW, {CefRect(0, 0, rect.width, rect.height)}, clear.data(), rect.width,
                   rect.height);
}

void Screencast::Forget() { Decoder().Forget(this); }

// Acknowledged as its decode begins, so that Chromium makes the next frame meanwhile but never sends faster than
// frames are decoded; one still waiting when a newer one comes is not drawn, but acknowledged all the same.
void Screencast::Decode(std::string base64, const Json& ackSession) {
  const Browser::PageState state = browser_.State();
  if (state.closed || state.hidden) {
    Acknowledge(ackSession, state.session, state.generation);
    return;
  }
  FrameDecoder::Frame frame;
  {
    std::lock_guard lock(mutex_);
    frame.maxWidth = width_ ? width_ : kMaxPngSide;
    frame.maxHeight = height_ ? height_ : kMaxPngSide;
  }
  CefRefPtr<Browser> self(&browser_);
  const int generation = state.generation;
  const std::string session = state.session;
  frame.base64 = std::move(base64);
  frame.decoded = [self, this, generation](std::shared_ptr<BgraImage> image) {
    PostUi([self, this, image = std::move(image), generation]() mutable { PaintOnUi(std::move(image), generation); });
  };
  frame.taken = [self, this, ackSession, session, generation] { Acknowledge(ackSession, session, generation); };
  frame.dropped = frame.taken;
  Decoder().Submit(this, std::move(frame));
}

void Screencast::PaintOnUi(std::shared_ptr<BgraImage> image, int generation) {
  const Browser::PageState state = browser_.State();
  // A frame of a connection that went since would cover the cleared page.
  const bool skip = state.closed || state.hidden || state.lost || generation != state.generation;
  CefRefPtr<CefClient> client = browser_.GetClient();
  auto handler = client ? client->GetRenderHandler() : nullptr;
  if (!skip && handler && image) {
    handler->OnPaint(&browser_, PET_VIEW, {CefRect(0, 0, image->width, image->height)}, image->bgra.data(),
                     image->width, image->height);
  }
  Decoder().Recycle(std::move(image));
}

// Only on the session the frame came on: Chromium numbers each screencast's frames alike, so a new session
// would count the ack against its own frames.
void Screencast::Acknowledge(const Json& ackSession, const std::string& session, int generation) {
  if (ackSession.is_null()) return;
  const Browser::PageState state = browser_.State();
  if (session.empty() || state.session != session || state.generation != generation) return;
  Link link = CurrentLink();
  if (link && link.generation == generation) {
    link.devtools->Send("Page.screencastFrameAck", {{"sessionId", ackSession}}, session);
  }
}

}  // namespace cef_chromium
