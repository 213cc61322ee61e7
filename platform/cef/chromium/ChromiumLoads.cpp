// A browser's loads and scripts in their order: each load waits until the scripts sent before it are answered;
// once the renderer crashed, none waits.

#include <algorithm>
#include <string>

#include "platform/cef/chromium/ChromiumBrowser.h"
#include "platform/cef/chromium/ChromiumRules.h"
#include "platform/cef/chromium/JsonFields.h"
#include "platform/cef/chromium/TripProbe.h"

namespace cef_chromium {

void Browser::NavigateOnUi(CefRefPtr<Frame> frame, const std::string& url) {
  if (Closed()) return;
  // Those whose document request is paused are asked about then.
  if (!InterceptedNavigation(url) && !AllowedOnUi(frame, url, false)) return;
  GoOnUi(frame, url);
}

void Browser::GoOnUi(CefRefPtr<Frame> frame, const std::string& url) {
  if (!frame->main_) {
    // Sub-frames went with a lost session.
    if (!Lost()) Command("Page.navigate", {{"url", url}, {"frameId", frame->id_}});
    return;
  }
  // The main frame's load makes a new session; after the loads still waiting, so that the last one wins.
  if (Lost() && loads_.empty()) {
    ReviveOnUi(url);
    return;
  }
  CefRefPtr<Browser> self(this);
  LoadOnUi([self, url] {
    if (self->Lost()) {
      self->ReviveOnUi(url);
    } else {
      self->NavigateMainFrame(url);
    }
  });
}

void Browser::NavigateMainFrame(const std::string& url) {
  CefRefPtr<Browser> self(this);
  Command("Page.navigate", {{"url", url}}, [self, url](const Json& reply) {
    std::string error = Text(Field(reply, "result"), "errorText");
    if (error.empty()) return;
    PostUi([self, url, error] {
      CefRefPtr<CefClient> client = self->GetClient();
      auto handler = client ? client->GetLoadHandler() : nullptr;
      if (handler) handler->OnLoadError(self.get(), self->main_.get(), LoadErrorCode(error), error, url);
    });
  });
}

void Browser::LoadOnUi(std::function<void()> load) {
  if (rendererGone_ || (evaluating_.empty() && loads_.empty())) {
    load();
    return;
  }
  loads_.emplace_back(evaluations_, std::move(load));
}

void Browser::EvaluatedOnUi(uint64_t number) {
  evaluating_.erase(number);
  RunWaitingLoadsOnUi();
}

void Browser::RunWaitingLoadsOnUi() {
  while (!loads_.empty() && (evaluating_.empty() || *evaluating_.begin() > loads_.front().first)) {
    auto load = std::move(loads_.front().second);
    loads_.pop_front();
    if (!Closed()) load();
  }
}

// Chromium keeps the scripts sent to a crashed renderer until a new one exists, and only a load makes one.
void Browser::CrashedOnUi() {
  rendererGone_ = true;
  evaluating_.clear();
  RunWaitingLoadsOnUi();
}

void Browser::PageNavigationOnUi(CefRefPtr<Frame> frame, const std::string& payload) {
  Json request = Json::parse(payload, nullptr, false);
  if (!frame->main_ || !request.is_array() || request.size() != 2 || !request[0].is_string() ||
      !request[1].is_boolean()) {
    return;
  }
  const std::string url = request[0].get<std::string>();
  // One that the interception sees would be asked about twice.
  if (InterceptedNavigation(url) || !AllowedOnUi(frame, url, request[1].get<bool>())) return;
  CefRefPtr<Browser> self(this);
  LoadOnUi([self, url] { self->NavigateMainFrame(url); });
}

void Browser::EvaluateOnUi(CefRefPtr<Frame> frame, const std::string& code) {
  if (Closed()) return;
  MarkTrip(TripPoint::EvaluateTaken, code);
  Json params = {{"expression", code}};
  if (!frame->main_) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(contexts_.begin(), contexts_.end(), [&](auto& c) { return c.second == frame->id_; });
    if (it == contexts_.end()) return;
    params["contextId"] = it->first;
  }
  CefRefPtr<Browser> self(this);
  const uint64_t number = ++evaluations_;
  const bool sent = Command("Runtime.evaluate", std::move(params),
                            [self, number](const Json&) { PostUi([self, number] { self->EvaluatedOnUi(number); }); });
  if (sent) {
    MarkTrip(TripPoint::EvaluateSent, code);
    if (!rendererGone_) evaluating_.insert(number);
  } else if (Lost()) {
    NoteDropped(scriptDropped_, "a script");
  }
}

}  // namespace cef_chromium
