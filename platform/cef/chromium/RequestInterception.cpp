#include "platform/cef/chromium/RequestInterception.h"

#include <memory>
#include <mutex>
#include <optional>
#include <utility>

#include "platform/cef/chromium/ChromiumBrowser.h"
#include "platform/cef/chromium/ChromiumRules.h"
#include "platform/cef/chromium/JsonFields.h"
#include "platform/cef/chromium/PngImage.h"
#include "platform/cef/chromium/RuntimeLog.h"
#include "platform/cef/runtime/ResourceFetch.h"

namespace cef_chromium {
namespace {

using Json = nlohmann::json;
using cef_runtime::FetchedResource;
using cef_runtime::FetchResource;

// The loopback server for large bodies, started by the first one; null when it cannot listen. Never destroyed, as
// the runtime is not.
BodyServer* Bodies() {
  static std::once_flag started;
  static BodyServer* bodies = nullptr;
  std::call_once(started, [] {
    auto server = std::make_unique<BodyServer>();
    if (!server->Start()) {
      RuntimeLog(LogLevel::Error, "the loopback server for large files could not start");
      return;
    }
    // Pages keep no access to loopback beyond the bodies being fetched.
    server->OnIdle([] {
      if (Link link = CurrentLink()) link.devtools->Send("Browser.resetPermissions", Json::object());
    });
    bodies = server.release();
  });
  return bodies;
}

}  // namespace

void RequestInterception::Paused(const Json& params) {
  std::string requestId = Text(params, "requestId");
  std::string url = Text(Field(params, "request"), "url") + Text(Field(params, "request"), "urlFragment");
  bool document = Text(params, "resourceType") == "Document";
  CefRefPtr<Frame> frame = browser_.FrameOf(Text(params, "frameId"));
  CefRefPtr<Browser> self(&browser_);
  if (document) {
    PostUi([self, this, frame, requestId, url] { DocumentOnUi(frame, requestId, url); });
  } else {
    PostIo([self, this, frame, requestId, url] { RequestOnIo(frame, requestId, url, false); });
  }
}

void RequestInterception::WithdrawOnIo(const std::vector<std::string>& urls) {
  for (auto& url : urls) Bodies()->Withdraw(url);
}

void RequestInterception::DocumentOnUi(CefRefPtr<Frame> frame, std::string requestId, std::string url) {
  if (!browser_.AllowedOnUi(frame, url, false)) {
    browser_.Command("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Aborted"}});
    return;
  }
  CefRefPtr<Browser> self(&browser_);
  PostIo([self, this, frame, requestId, url] { RequestOnIo(frame, requestId, url, true); });
}

void RequestInterception::RequestOnIo(CefRefPtr<Frame> frame, std::string requestId, std::string url, bool document) {
  CefRefPtr<CefClient> client = browser_.GetClient();
  if (!client) return;
  FetchedResource fetched = FetchResource(client, &browser_, frame.get(), url, document);
  if (fetched.outcome == FetchedResource::Outcome::NotTaken) {
    if (document) frame->status_ = 0;
    browser_.Command("Fetch.continueRequest", {{"requestId", requestId}});
    return;
  }
  if (fetched.outcome == FetchedResource::Outcome::Failed) {
    browser_.Command("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Failed"}});
    return;
  }
  if (document) frame->status_ = fetched.status;
  HttpBody answer;
  answer.status = fetched.status;
  answer.phrase = std::move(fetched.statusText);
  if (!fetched.mimeType.empty()) answer.headers.emplace_back("Content-Type", std::move(fetched.mimeType));
  for (auto& header : fetched.headers) answer.headers.push_back(std::move(header));
  answer.body = std::move(fetched.body);
  ServeOnIo(requestId, url, std::move(answer));
}

// A body too large for one message is fetched by Chromium from the loopback server instead, the request's
// URL rewritten so that the page does not see it. Chromium asks before a page reaches loopback, so the page's
// own origin is allowed to while its body waits.
void RequestInterception::ServeOnIo(const std::string& requestId, const std::string& url, HttpBody answer) {
  const std::string origin = OriginOf(url);
  BodyServer* server = RouteBody(answer.body.size(), !origin.empty()) == BodyRoute::Stream ? Bodies() : nullptr;
  if (!server) {
    AnswerInlineOnIo(requestId, url, answer);
    return;
  }
  const std::string bodyUrl = server->Offer(std::move(answer));
  const bool kept = browser_.KeepBody(bodyUrl);
  Link link = CurrentLink();
  if (!kept || !link) {
    server->Withdraw(bodyUrl);
    return;
  }
  CefRefPtr<Browser> self(&browser_);
  Json grant = {{"origin", origin}, {"permissions", Json::array({"loopbackNetwork"})}};
  link.devtools->Send(
      "Browser.grantPermissions", std::move(grant), "", [self, this, requestId, url, bodyUrl](const Json& r) {
        if (Field(r, "result").is_object()) {
          if (self->Command("Fetch.continueRequest", {{"requestId", requestId}, {"url", bodyUrl}})) return;
          // Its page went meanwhile: nobody will come for the body, and pages keep no access to loopback for it.
          PostIo([bodyUrl] { Bodies()->Withdraw(bodyUrl); });
          return;
        }
        PostIo([self, this, requestId, url, bodyUrl] {
          std::optional<HttpBody> body = Bodies()->Withdraw(bodyUrl);
          if (!body) return;
          static std::once_flag told;
          std::call_once(told, [] {
            RuntimeLog(LogLevel::Error, "Chromium does not let pages reach the loopback server: no file is streamed");
          });
          AnswerInlineOnIo(requestId, url, *body);
        });
      });
}

void RequestInterception::AnswerInlineOnIo(const std::string& requestId, const std::string& url,
                                           const HttpBody& answer) {
  if (RouteBody(answer.body.size(), false) == BodyRoute::Inline) {
    FulfillOnIo(requestId, answer);
    return;
  }
  RuntimeLog(LogLevel::Error, url + " (" + std::to_string(answer.body.size()) +
                                  " bytes) is too large for one DevTools message and cannot be streamed; it fails");
  browser_.Command("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Failed"}});
}

void RequestInterception::FulfillOnIo(const std::string& requestId, const HttpBody& answer) {
  Json headers = Json::array();
  for (auto& [name, value] : answer.headers) headers.push_back({{"name", name}, {"value", value}});
  Json params = {{"requestId", requestId},
                 {"responseCode", answer.status},
                 {"responseHeaders", std::move(headers)},
                 {"body", EncodeBase64(answer.body)}};
  if (!answer.phrase.empty()) params["responsePhrase"] = answer.phrase;
  browser_.Command("Fetch.fulfillRequest", std::move(params));
}

}  // namespace cef_chromium
