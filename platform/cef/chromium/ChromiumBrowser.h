#pragma once
// The Chromium runtime's browsers and frames, shared by its source files. Each browser is a page target with a
// session of its own on the runtime's one DevTools connection.

#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_v8.h"
#include "platform/cef/chromium/DevToolsConnection.h"
#include "platform/cef/chromium/DevToolsInput.h"
#include "platform/cef/chromium/RequestInterception.h"
#include "platform/cef/chromium/RuntimeLog.h"
#include "platform/cef/chromium/Screencast.h"

namespace cef_chromium {

class FrameDecoder;

// A connection with its number: a session belongs to the connection it was made on.
struct Link {
  std::shared_ptr<DevToolsConnection> devtools;
  int generation = 0;
  explicit operator bool() const { return devtools != nullptr; }
};

// The runtime's UI and IO threads: each task runs later, never inside the call that posted it.
void PostUi(std::function<void()> task);
void PostIo(std::function<void()> task);
// The connection in use; empty while there is none or it was lost.
Link CurrentLink();
// The pages' paint frames are decoded there, off the UI thread.
FrameDecoder& Decoder();

class Browser;

class Frame : public CefFrame {
 public:
  Frame(Browser* browser, std::string id, bool main) : browser_(browser), id_(std::move(id)), main_(main) {}

  bool IsValid() override;
  void LoadURL(const CefString& url) override;
  void ExecuteJavaScript(const CefString& code, const CefString& scriptUrl, int startLine) override;
  bool IsMain() override { return main_; }
  bool IsFocused() override { return main_; }
  CefString GetName() override { return id_; }
  CefString GetIdentifier() override { return id_; }
  CefRefPtr<CefFrame> GetParent() override;
  CefString GetURL() override;
  CefRefPtr<CefBrowser> GetBrowser() override;
  CefRefPtr<CefV8Context> GetV8Context() override { return nullptr; }
  // Chromium's render processes run no program of ours, so nothing here takes messages to them.
  void SendProcessMessage(CefProcessId, CefRefPtr<CefProcessMessage>) override {}

  void SetUrl(std::string url) {
    std::lock_guard lock(urlLock_);
    url_ = std::move(url);
  }

  Browser* const browser_;
  const std::string id_;
  const bool main_;
  bool committed_ = false;      // navigated since its last load end; UI thread only
  std::atomic<int> status_{0};  // HTTP status of its last document that the client answered, 0 for others

 private:
  std::mutex urlLock_;
  std::string url_;

  IMPLEMENT_REFCOUNTING(Frame);
};

class Browser : public CefBrowser, public CefBrowserHost {
 public:
  using Json = nlohmann::json;

  Browser(int id, CefRefPtr<CefClient> client, std::string url, int frameRate)
      : id_(id), frameRate_(frameRate), initialUrl_(std::move(url)), client_(client) {}

  // CefBrowser
  bool IsValid() override { return !Closed(); }
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  void Reload() override {
    CefRefPtr<Browser> self(this);
    PostUi([self] { self->LoadOnUi([self] { self->Command("Page.reload", Json::object()); }); });
  }
  void StopLoad() override {}
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that.get() == static_cast<CefBrowser*>(this); }
  bool IsPopup() override { return false; }
  bool IsLoading() override { return false; }
  CefRefPtr<CefFrame> GetMainFrame() override {
    std::lock_guard lock(mutex_);
    return main_;
  }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return GetMainFrame(); }
  size_t GetFrameCount() override {
    std::lock_guard lock(mutex_);
    return frames_.size();
  }

  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool) override {
    CefRefPtr<Browser> self(this);
    PostUi([self] { self->CloseOnUi(); });
  }
  bool TryCloseBrowser() override {
    CloseBrowser(false);
    return false;
  }
  // Every page has its focus emulated from the start, so keys reach it whatever Chromium's windows do. A page given
  // focus brings its window to the front: Chromium runs the renderers of the windows behind it at a lower priority.
  // Only when it was not focused, so that a page focused every frame costs nothing.
  void SetFocus(bool focus) override {
    {
      std::lock_guard lock(mutex_);
      if (std::exchange(focused_, focus) || !focus) return;
    }
    CefRefPtr<Browser> self(this);
    PostUi([self] { self->Command("Page.bringToFront", Json::object()); });
  }
  CefRefPtr<CefClient> GetClient() override {
    std::lock_guard lock(mutex_);
    return client_;
  }
  void WasResized() override {
    CefRefPtr<Browser> self(this);
    PostUi([self] { self->ApplySizeOnUi(); });
  }
  void WasHidden(bool hidden) override {
    bool shown;
    {
      std::lock_guard lock(mutex_);
      shown = hidden_ && !hidden;
      hidden_ = hidden;
    }
    // A screenshot each time would cost scripts that show their page every frame a round trip of its own.
    if (shown) Invalidate(PET_VIEW);
  }
  void Invalidate(PaintElementType) override {
    CefRefPtr<Browser> self(this);
    PostUi([self] { self->screencast_.CaptureOnUi(); });
  }
  void SendKeyEvent(const CefKeyEvent& event) override {
    std::optional<Json> params;
    {
      std::lock_guard lock(mutex_);
      params = keys_.Params(event);
    }
    if (params) Input("Input.dispatchKeyEvent", std::move(*params));
  }
  void SendMouseClickEvent(const CefMouseEvent& event, MouseButtonType type, bool mouseUp, int clickCount) override {
    Input("Input.dispatchMouseEvent", MouseClickParams(event, type, mouseUp, clickCount));
  }
  void SendMouseMoveEvent(const CefMouseEvent& event, bool) override {
    Input("Input.dispatchMouseEvent", MouseMoveParams(event));
  }
  void SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) override {
    Input("Input.dispatchMouseEvent", MouseWheelParams(event, deltaX, deltaY));
  }
  int GetWindowlessFrameRate() override { return frameRate_; }

  // Runtime side.
  void AttachOnSetup(bool first);
  void LostOnUi(int generation);
  void OnEvent(const std::string& method, Json& params);
  void NavigateOnUi(CefRefPtr<Frame> frame, const std::string& url);
  void EvaluateOnUi(CefRefPtr<Frame> frame, const std::string& code);
  int Generation() {
    std::lock_guard lock(mutex_);
    return generation_;
  }
  // False when it could not be sent: closed, no session, or its connection is gone. A reply then gets null at once.
  bool Command(const std::string& method, Json params, DevToolsConnection::Reply reply = {}) {
    std::string session;
    int generation;
    {
      std::lock_guard lock(mutex_);
      // The session outlives the close until the client has heard of it.
      if (!closed_) session = session_;
      generation = generation_;
    }
    Link link = CurrentLink();
    if (session.empty() || !link || link.generation != generation) {
      if (reply) reply(Json());
      return false;
    }
    link.devtools->Send(method, std::move(params), session, std::move(reply));
    return true;
  }
  // The frame of that id, made on first sight.
  CefRefPtr<Frame> FrameOf(const std::string& id) {
    std::lock_guard lock(mutex_);
    return FrameLocked(id);
  }
  // Whether the client lets the frame go to the URL.
  bool AllowedOnUi(CefRefPtr<Frame> frame, const std::string& url, bool userGesture);
  // Its state as its parts read it, taken at once under its lock.
  struct PageState {
    bool closed = false;
    bool hidden = false;
    bool lost = false;
    int generation = 0;
    std::string session;
  };
  PageState State() {
    std::lock_guard lock(mutex_);
    return {closed_, hidden_, lost_, generation_, session_};
  }
  // The URL it shows, for log lines.
  std::string PageUrl() {
    std::string url = main_->GetURL().ToString();
    return url.empty() ? initialUrl_ : url;
  }
  // A loopback URL of a large body to withdraw when it closes; false once it closed.
  bool KeepBody(const std::string& url) {
    std::lock_guard lock(mutex_);
    if (closed_) return false;
    bodies_.push_back(url);
    return true;
  }

 private:
  bool Closed() {
    std::lock_guard lock(mutex_);
    return closed_;
  }
  // Its session went with its connection, or a new one is not ready yet.
  bool Lost() {
    int generation;
    {
      std::lock_guard lock(mutex_);
      if (lost_ || reviving_ || session_.empty()) return true;
      generation = generation_;
    }
    Link link = CurrentLink();
    return !link || link.generation != generation;
  }
  void Input(const char* method, Json params) {
    CefRefPtr<Browser> self(this);
    PostUi([self, method, params = std::move(params)]() mutable {
      if (!self->Command(method, std::move(params)) && !self->Closed()) self->NoteDropped(self->inputDropped_, "input");
    });
  }
  // Once per loss of Chromium, for each kind of call the page cannot take.
  void NoteDropped(bool& noted, const char* what) {
    if (noted) return;
    noted = true;
    RuntimeLog(LogLevel::Warning, std::string(what) + " for " + PageUrl() +
                                      " dropped: no connection to Chromium until the page is loaded again");
  }
  // The frame of that id, made on first sight; the caller holds mutex_.
  CefRefPtr<Frame> FrameLocked(const std::string& id) {
    if (id.empty() || id == targetId_) return main_;
    auto& frame = frames_[id];
    if (!frame) frame = new Frame(this, id, false);
    return frame;
  }
  std::string MakeSession(const Link& link, std::string& target, std::string& session);
  void FailOnSetup(bool first, const Link& link, const std::string& target, const std::string& url,
                   const std::string& failure);
  void StartOnUi(bool first);
  void ForgetTarget(const Link& link, const std::string& target, const std::string& session);
  void GoOnUi(CefRefPtr<Frame> frame, const std::string& url);
  void ReviveOnUi(const std::string& url);
  void PageNavigationOnUi(CefRefPtr<Frame> frame, const std::string& payload);
  // Page.navigate of the main frame; a navigation that does not commit reaches the client's OnLoadError.
  void NavigateMainFrame(const std::string& url);
  void ApplySizeOnUi();
  void ClearHistory(int attempts);
  void CloseOnUi();
  void BindingOnUi(CefRefPtr<Frame> frame, const std::string& payload);
  // Runs a command that replaces the main frame's document once the scripts sent before it have been answered.
  void LoadOnUi(std::function<void()> load);
  void EvaluatedOnUi(uint64_t number);
  void RunWaitingLoadsOnUi();
  void CrashedOnUi();

  std::mutex mutex_;
  const int id_;
  const int frameRate_;
  const std::string initialUrl_;
  CefRefPtr<CefClient> client_;
  std::string targetId_;
  std::string session_;
  CefRefPtr<Frame> main_ = new Frame(this, "", true);
  std::map<std::string, CefRefPtr<Frame>> frames_;  // sub-frames by id
  std::map<int, std::string> contexts_;             // default script context of each frame, by context id
  bool closed_ = false;
  bool hidden_ = false;
  bool focused_ = false;
  int generation_ = 0;                                 // of the connection its session is on
  bool lost_ = false;                                  // that connection went, or making a new session failed
  bool reviving_ = false;                              // a new session is being made
  std::string reviveUrl_;                              // what it loads once it has one
  bool historyFresh_ = false;                          // its target has committed no document of the client's yet
  bool inputDropped_ = false, scriptDropped_ = false;  // UI thread
  // Once a navigation commits, Chromium answers the scripts still waiting in the old document as if they had not
  // run and drops what they send, though they may still run. UI thread.
  uint64_t evaluations_ = 0;                                      // scripts sent so far
  std::set<uint64_t> evaluating_;                                 // those not answered yet
  std::deque<std::pair<uint64_t, std::function<void()>>> loads_;  // each waits for the scripts sent before it
  bool rendererGone_ = false;  // crashed, nothing committed since: a script sent now is not answered
  KeyInput keys_;
  std::vector<std::string> bodies_;  // loopback URLs of its large bodies, which its close withdraws
  RequestInterception requests_{*this};
  Screencast screencast_{*this};

  IMPLEMENT_REFCOUNTING(Browser);
};

}  // namespace cef_chromium
