#pragma once
// A page's requests, paused by Chromium: the client's resource handlers answer them on the IO thread, and those
// they do not take go on to the network. A body too large for one DevTools message is fetched by Chromium from
// a loopback server of the runtime's own instead.

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "include/internal/cef_ptr.h"
#include "platform/cef/chromium/BodyServer.h"

namespace cef_chromium {

class Browser;
class Frame;

class RequestInterception {
 public:
  explicit RequestInterception(Browser& browser) : browser_(browser) {}
  RequestInterception(const RequestInterception&) = delete;
  RequestInterception& operator=(const RequestInterception&) = delete;

  // Fetch.requestPaused, on the connection's reader thread. A document's request is first asked about on the UI
  // thread, as a navigation.
  void Paused(const nlohmann::json& params);
  // Bodies of a closed page that nobody fetched; on the IO thread.
  static void WithdrawOnIo(const std::vector<std::string>& urls);

 private:
  void DocumentOnUi(CefRefPtr<Frame> frame, std::string requestId, std::string url);
  void RequestOnIo(CefRefPtr<Frame> frame, std::string requestId, std::string url, bool document);
  void ServeOnIo(const std::string& requestId, const std::string& url, HttpBody answer);
  void AnswerInlineOnIo(const std::string& requestId, const std::string& url, const HttpBody& answer);
  void FulfillOnIo(const std::string& requestId, const HttpBody& answer);

  // Its owner, which outlives it; each task holds a reference to the browser.
  Browser& browser_;
};

}  // namespace cef_chromium
