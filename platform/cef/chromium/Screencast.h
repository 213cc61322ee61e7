#pragma once
// A page's paint frames: Chromium's screencast of it (and a screenshot when it is shown again), each PNG frame
// handed to the runtime's decoder and the pixels painted through the client's OnPaint on the UI thread. Each
// screencast frame is acknowledged once, as its decode begins or when a newer one replaces it.

#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

#include "include/cef_client.h"
#include "platform/cef/chromium/PngImage.h"

namespace cef_chromium {

class Browser;

class Screencast {
 public:
  explicit Screencast(Browser& browser) : browser_(browser) {}
  Screencast(const Screencast&) = delete;
  Screencast& operator=(const Screencast&) = delete;

  // Once the page has a session set up.
  void StartOnUi();
  // A view size Chromium was given: no frame is larger than the largest one.
  void Grow(int width, int height);
  void CaptureOnUi();
  // Page.screencastFrame, on the connection's reader thread.
  void OnFrame(nlohmann::json& params);
  // A transparent frame over the whole view.
  void ClearOnUi(CefRefPtr<CefClient> client);
  // The page closed: a frame still waiting for the decoder is let go of.
  void Forget();

 private:
  void Decode(std::string base64, const nlohmann::json& ackSession);
  void PaintOnUi(std::shared_ptr<BgraImage> image, int generation);
  void Acknowledge(const nlohmann::json& ackSession, const std::string& session, int generation);

  // Its owner, which outlives it; each task holds a reference to the browser.
  Browser& browser_;
  std::mutex mutex_;
  int width_ = 0, height_ = 0;
};

}  // namespace cef_chromium
