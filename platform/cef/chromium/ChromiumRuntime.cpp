// Browsers and frames over DevTools: each browser is a page target with a session of its own on one
// connection. Callbacks keep the in-process runtime's threads: the client's handlers on the UI thread, its
// resource handlers on the IO thread, each delivered later and never from inside the call that caused it.
// Connecting and making a page's target wait on Chromium on a set-up thread of their own, so that neither the
// caller nor the pages' callbacks wait behind them; paint frames are decoded on a thread of their own too. A browser
// outlives its connection: once Chromium went away it draws nothing, and its next load makes it a target on a new
// connection.

#include "platform/cef/chromium/ChromiumRuntime.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

#include "include/cef_request.h"
#include "platform/cef/chromium/ChromiumBrowser.h"
#include "platform/cef/chromium/ChromiumRules.h"
#include "platform/cef/chromium/DevToolsConnection.h"
#include "platform/cef/chromium/FrameDecoder.h"
#include "platform/cef/chromium/JsonFields.h"
#include "platform/cef/chromium/RuntimeLog.h"
#include "platform/cef/chromium/TripProbe.h"
#include "platform/cef/runtime/TaskThread.h"
#include "shared/LauncherClientContract.h"

std::string_view ChromiumPageBindings();
std::string_view ChromiumPageBootstrap();

namespace cef_chromium {
namespace {

using Json = nlohmann::json;
using cef_runtime::TaskThread;

constexpr char kBinding[] = "__qorBinding";
constexpr char kNavigationBinding[] = "__qorNavigate";
constexpr int kClearHistoryAttempts = 20;

// What the page bridge program does in a render process, here run by Chromium itself in every document: the
// main frame gets the native send function (a binding to this runtime) and then the bootstrap; other frames
// lose the bindings too. Chromium's request interception sees only navigations that fetch a document, so
// bindings.js holds the main frame's others (about:, blob:) and asks about them through the second binding.
std::string PageScript() {
  std::string script(ChromiumPageBindings());
  script += "if (window === window.top) {";
  script += ChromiumPageBootstrap();
  script += "}\n";
  return script;
}

struct Runtime {
  std::mutex mutex;
  bool running = false;
  int exitCode = 0;
  int nextId = 1;
  Timeouts timeouts;
  std::string pageScript;
  // Replaced only once lost, on the set-up thread. No code on a connection's reader thread keeps a copy beyond
  // its read loop, so the last copy never goes on that thread (the connection's destructor joins it).
  std::shared_ptr<DevToolsConnection> devtools;
  int generation = 0;
  std::unique_ptr<TaskThread> ui, io, setup;
  std::unique_ptr<FrameDecoder> decoder;  // the pages' paint frames, off the UI thread
  std::map<std::string, CefRefPtr<Browser>> bySession;
  std::map<std::string, CefRefPtr<Browser>> byTarget;
};

// Never destroyed: the framework is never shut down, and its threads outlive main.
Runtime& R() {
  static Runtime* runtime = new Runtime();
  return *runtime;
}

void PostSetup(std::function<void()> task) { R().setup->Post(std::move(task)); }

Timeouts CurrentTimeouts() {
  std::lock_guard lock(R().mutex);
  return R().timeouts;
}

void OnEvent(int generation, const std::string& session, const std::string& method, nlohmann::json& params);
void OnLost(int generation);

// The connection in use, made first when there is none; on the set-up thread only, which alone makes them.
Link EnsureLink(std::string& failure) {
  if (Link link = CurrentLink()) return link;
  const char* variable = std::getenv(kEndpointVariable);
  const std::string url = variable ? variable : "";
  auto endpoint = ParseDevToolsUrl(url);
  if (!endpoint) {
    failure = std::string(kEndpointVariable) + " names no DevTools endpoint on loopback";
    return {};
  }
  Timeouts timeouts = CurrentTimeouts();
  int generation;
  {
    std::lock_guard lock(R().mutex);
    generation = R().generation + 1;
  }
  auto devtools =
      std::make_shared<DevToolsConnection>([](const std::string& why) { RuntimeLog(LogLevel::Error, why); });
  auto sink = [generation](const std::string& session, const std::string& method, Json& params) {
    OnEvent(generation, session, method, params);
  };
  if (!devtools->Open(*endpoint, sink, timeouts.connect, [generation] { OnLost(generation); })) {
    failure = "no DevTools connection to " + url;
    return {};
  }
  if (!devtools->Call("Target.setDiscoverTargets", {{"discover", true}}, "", timeouts.call)) {
    failure = "Target.setDiscoverTargets failed";
    return {};
  }
  // The framework, given no download handler, cancels downloads: a page's file that Chromium would save instead of
  // showing never reaches the disk.
  if (!devtools->Call("Browser.setDownloadBehavior", {{"behavior", "deny"}}, "", timeouts.call)) {
    failure = "Browser.setDownloadBehavior failed";
    return {};
  }
  std::shared_ptr<DevToolsConnection> lost;
  {
    std::lock_guard lock(R().mutex);
    lost = std::exchange(R().devtools, devtools);
    R().generation = generation;
  }
  return {devtools, generation};
}

}  // namespace

void PostUi(std::function<void()> task) { R().ui->Post(std::move(task)); }
void PostIo(std::function<void()> task) { R().io->Post(std::move(task)); }

FrameDecoder& Decoder() { return *R().decoder; }

Link CurrentLink() {
  std::lock_guard lock(R().mutex);
  if (!R().devtools || !R().devtools->Connected()) return {};
  return {R().devtools, R().generation};
}

bool Frame::IsValid() { return browser_->IsValid(); }

void Frame::LoadURL(const CefString& url) {
  CefRefPtr<Browser> b(browser_);
  CefRefPtr<Frame> self(this);
  PostUi([b, self, u = url.ToString()] { b->NavigateOnUi(self, u); });
}

void Frame::ExecuteJavaScript(const CefString& code, const CefString&, int) {
  CefRefPtr<Browser> b(browser_);
  CefRefPtr<Frame> self(this);
  PostUi([b, self, c = code.ToString()] { b->EvaluateOnUi(self, c); });
}

CefRefPtr<CefFrame> Frame::GetParent() { return main_ ? nullptr : browser_->GetMainFrame(); }

CefString Frame::GetURL() {
  std::lock_guard lock(urlLock_);
  return url_;
}

CefRefPtr<CefBrowser> Frame::GetBrowser() { return browser_; }

void Browser::AttachOnSetup(bool first) {
  std::string failure, target, session, url;
  // For the log line only: a later load may change what a revived browser loads.
  {
    std::lock_guard lock(mutex_);
    url = first ? initialUrl_ : reviveUrl_;
  }
  Link link = EnsureLink(failure);
  if (link) failure = MakeSession(link, target, session);
  if (!failure.empty()) {
    FailOnSetup(first, link, target, url, failure);
    return;
  }
  {
    std::lock_guard lock(mutex_);
    lost_ = false;
  }
  CefRefPtr<Browser> self(this);
  PostUi([self, first] { self->StartOnUi(first); });
}

// A target with a session on the connection, set up for the client; the step that failed, or empty.
std::string Browser::MakeSession(const Link& link, std::string& target, std::string& session) {
  DevToolsConnection& devtools = *link.devtools;
  const auto timeout = CurrentTimeouts().call;
  auto created = devtools.Call("Target.createTarget", {{"url", "about:blank"}, {"newWindow", true}}, "", timeout);
  target = created ? Text(*created, "targetId") : "";
  if (target.empty()) return "Target.createTarget failed";
  auto attached = devtools.Call("Target.attachToTarget", {{"targetId", target}, {"flatten", true}}, "", timeout);
  session = attached ? Text(*attached, "sessionId") : "";
  if (session.empty()) return "Target.attachToTarget failed";
  {
    std::lock_guard lock(mutex_);
    if (closed_) return "closed";
    targetId_ = target;
    session_ = session;
    generation_ = link.generation;
    historyFresh_ = true;
    contexts_.clear();
    frames_.clear();
  }
  {
    std::lock_guard lock(R().mutex);
    // A connection lost by now has taken its browsers along already; this one would be left behind.
    if (R().generation != link.generation || !devtools.Connected()) return "the DevTools connection was lost";
    R().bySession[session] = this;
    R().byTarget[target] = this;
  }
  const Json transparent = {{"r", 0}, {"g", 0}, {"b", 0}, {"a", 0}};
  const std::pair<const char*, Json> setup[] = {
      {"Page.enable", Json::object()},
      {"Runtime.enable", Json::object()},
      {"Runtime.addBinding", {{"name", kBinding}}},
      {"Runtime.addBinding", {{"name", kNavigationBinding}}},
      {"Page.addScriptToEvaluateOnNewDocument", {{"source", R().pageScript}}},
      {"Fetch.enable", {{"patterns", Json::array({{{"urlPattern", "*"}}})}}},
      {"Emulation.setDefaultBackgroundColorOverride", {{"color", transparent}}},
      {"Emulation.setFocusEmulationEnabled", {{"enabled", true}}},
  };
  for (auto& [method, params] : setup) {
    if (!devtools.Call(method, params, session, timeout)) return std::string(method) + " failed";
  }
  return {};
}

// Nothing reaches the client: a first creation leaves it as a refused one would, without a browser; a browser
// that was being revived stays lost, and its next load tries again.
void Browser::FailOnSetup(bool first, const Link& link, const std::string& target, const std::string& url,
                          const std::string& failure) {
  bool closed;
  std::string session;
  CefRefPtr<CefClient> client;
  {
    std::lock_guard lock(mutex_);
    closed = closed_;
    session = std::exchange(session_, {});
    targetId_.clear();
    lost_ = true;
    reviving_ = false;
    if (first) {
      closed_ = true;
      client = std::move(client_);
    }
  }
  if (!closed) RuntimeLog(LogLevel::Error, (first ? "could not open " : "could not reopen ") + url + ": " + failure);
  ForgetTarget(link, target, session);
  // The framework lets go of its clients on its UI thread.
  if (client) PostUi([client = std::move(client)] {});
}

void Browser::ForgetTarget(const Link& link, const std::string& target, const std::string& session) {
  if (link && !target.empty()) link.devtools->Send("Target.closeTarget", {{"targetId", target}});
  std::lock_guard lock(R().mutex);
  auto bySession = R().bySession.find(session);
  if (bySession != R().bySession.end() && bySession->second.get() == this) R().bySession.erase(bySession);
  auto byTarget = R().byTarget.find(target);
  if (byTarget != R().byTarget.end() && byTarget->second.get() == this) R().byTarget.erase(byTarget);
}

// Loads given while the session was being made wait for it; the latest one is loaded.
void Browser::StartOnUi(bool first) {
  std::string url, target, session;
  bool closed;
  {
    std::lock_guard lock(mutex_);
    url = first ? initialUrl_ : reviveUrl_;
    reviving_ = false;
    closed = closed_;
    target = targetId_;
    session = session_;
  }
  // Closed while its target was being made, which the close did not know of then.
  if (closed) {
    ForgetTarget(CurrentLink(), target, session);
    return;
  }
  inputDropped_ = scriptDropped_ = false;
  ApplySizeOnUi();
  screencast_.StartOnUi();
  if (!first) {
    GoOnUi(main_, url);
    return;
  }
  CefRefPtr<CefClient> client = GetClient();
  if (!client) return;
  if (auto handler = client->GetLifeSpanHandler()) handler->OnAfterCreated(this);
  NavigateOnUi(main_, url);
}

// What Chromium drew last would stay over the game; the page is cleared instead.
void Browser::LostOnUi(int generation) {
  CefRefPtr<CefClient> client;
  {
    std::lock_guard lock(mutex_);
    if (closed_ || generation_ != generation || lost_) return;
    lost_ = true;
    session_.clear();
    targetId_.clear();
    contexts_.clear();
    frames_.clear();
    client = client_;
  }
  inputDropped_ = scriptDropped_ = false;
  screencast_.ClearOnUi(client);
}

void Browser::ReviveOnUi(const std::string& url) {
  {
    std::lock_guard lock(mutex_);
    reviveUrl_ = url;
    if (reviving_) return;
    reviving_ = true;
  }
  CefRefPtr<Browser> self(this);
  PostSetup([self] { self->AttachOnSetup(false); });
}

bool Browser::AllowedOnUi(CefRefPtr<Frame> frame, const std::string& url, bool userGesture) {
  CefRefPtr<CefClient> client = GetClient();
  if (!client) return false;
  auto handler = client->GetRequestHandler();
  if (!handler) return true;
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  return !handler->OnBeforeBrowse(this, frame.get(), request, userGesture, false);
}

void Browser::ApplySizeOnUi() {
  CefRefPtr<CefClient> client = GetClient();
  auto handler = client ? client->GetRenderHandler() : nullptr;
  if (!handler) return;
  CefRect rect;
  handler->GetViewRect(this, rect);
  if (rect.width <= 0 || rect.height <= 0) return;
  screencast_.Grow(rect.width, rect.height);
  Command("Emulation.setDeviceMetricsOverride",
          {{"width", rect.width}, {"height", rect.height}, {"deviceScaleFactor", 1}, {"mobile", false}});
}

void Browser::ClearHistory(int attempts) {
  CefRefPtr<Browser> self(this);
  Command("Page.resetNavigationHistory", Json::object(), [self, attempts](const Json& reply) {
    // Right after a commit in a new renderer, Chromium may not have the session on the new page yet.
    if (!Field(reply, "error").is_object() || attempts <= 1) return;
    PostUi([self, attempts] { self->ClearHistory(attempts - 1); });
  });
}

void Browser::CloseOnUi() {
  std::string session, target;
  std::vector<std::string> bodies;
  CefRefPtr<CefClient> client;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    session = session_;
    target = targetId_;
    client = client_;
    bodies = std::move(bodies_);
  }
  // Their loads will not be sent now; each holds the browser.
  loads_.clear();
  evaluating_.clear();
  ForgetTarget(CurrentLink(), target, session);
  screencast_.Forget();
  // A body that nobody fetched yet never will be now.
  if (!bodies.empty()) {
    PostIo([bodies = std::move(bodies)] { RequestInterception::WithdrawOnIo(bodies); });
  }
  if (client) {
    if (auto handler = client->GetLifeSpanHandler()) handler->OnBeforeClose(this);
  }
  // The framework lets go of its client once the browser has closed.
  std::lock_guard lock(mutex_);
  client_ = nullptr;
  session_.clear();
  frames_.clear();
}

void Browser::OnEvent(const std::string& method, Json& params) {
  CefRefPtr<Browser> self(this);
  if (method == "Page.frameNavigated") {
    const Json& f = Field(params, "frame");
    std::string url = Text(f, "url") + Text(f, "urlFragment");
    CefRefPtr<Frame> frame = FrameOf(Text(f, "id"));
    bool first;
    {
      std::lock_guard lock(mutex_);
      first = frame->main_ && std::exchange(historyFresh_, false);
    }
    // The target's own about:blank stays behind in its history, where going back would take the page without
    // a navigation anybody is asked about.
    if (first) ClearHistory(kClearHistoryAttempts);
    PostUi([self, frame, url] {
      if (frame->main_) self->rendererGone_ = false;  // a committed document has a renderer
      CefRefPtr<CefClient> client = self->GetClient();
      if (!client) return;
      frame->SetUrl(url);
      frame->committed_ = true;
      if (auto handler = client->GetLoadHandler()) handler->OnLoadStart(self.get(), frame.get(), TT_EXPLICIT);
    });
  } else if (method == "Page.frameStoppedLoading") {
    CefRefPtr<Frame> frame = FrameOf(Text(params, "frameId"));
    PostUi([self, frame] {
      CefRefPtr<CefClient> client = self->GetClient();
      if (!client || !frame->committed_) return;
      frame->committed_ = false;
      if (auto handler = client->GetLoadHandler()) handler->OnLoadEnd(self.get(), frame.get(), frame->status_);
    });
  } else if (method == "Page.frameDetached") {
    std::lock_guard lock(mutex_);
    frames_.erase(Text(params, "frameId"));
  } else if (method == "Page.screencastFrame") {
    screencast_.OnFrame(params);
  } else if (method == "Runtime.executionContextCreated") {
    const Json& context = Field(params, "context");
    const Json& aux = Field(context, "auxData");
    std::string frameId = Text(aux, "frameId");
    if (Flag(aux, "isDefault") && Field(context, "id").is_number_integer() && !frameId.empty()) {
      std::lock_guard lock(mutex_);
      contexts_[Integer(context, "id")] = frameId;
    }
  } else if (method == "Runtime.executionContextDestroyed") {
    std::lock_guard lock(mutex_);
    contexts_.erase(Integer(params, "executionContextId"));
  } else if (method == "Runtime.executionContextsCleared") {
    std::lock_guard lock(mutex_);
    contexts_.clear();
  } else if (method == "Runtime.bindingCalled") {
    const std::string name = Text(params, "name");
    if (name != kBinding && name != kNavigationBinding) return;
    CefRefPtr<Frame> frame;
    {
      std::lock_guard lock(mutex_);
      auto it = contexts_.find(Integer(params, "executionContextId"));
      if (it == contexts_.end()) return;
      frame = FrameLocked(it->second);
    }
    std::string payload = Text(params, "payload");
    MarkTrip(TripPoint::BindingRead, payload);
    if (name == kNavigationBinding) {
      PostUi([self, frame, payload] { self->PageNavigationOnUi(frame, payload); });
    } else {
      PostUi([self, frame, payload] { self->BindingOnUi(frame, payload); });
    }
  } else if (method == "Fetch.requestPaused") {
    requests_.Paused(params);
  } else if (method == "Page.javascriptDialogOpening") {
    // The framework's windowless browsers have no dialogs: alert, confirm and prompt return at once as
    // dismissed, and leaving a page is not held up. Unanswered, Chromium would hold the page for ever.
    Command("Page.handleJavaScriptDialog", {{"accept", Text(params, "type") == "beforeunload"}});
  } else if (method == "Inspector.targetCrashed") {
    // As the framework does, the browser stays: its next load starts a new renderer and draws again.
    RuntimeLog(LogLevel::Error, "the renderer of " + PageUrl() + " crashed");
    PostUi([self] { self->CrashedOnUi(); });
  } else if (method == "Inspector.detached") {
    PostUi([self] { self->CloseOnUi(); });
  }
}

void Browser::BindingOnUi(CefRefPtr<Frame> frame, const std::string& payload) {
  CefRefPtr<CefClient> client = GetClient();
  if (!client) return;
  Json arguments = Json::parse(payload, nullptr, false);
  if (!arguments.is_array() || arguments.size() != 2 || !arguments[0].is_string() || !arguments[1].is_string()) return;
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(qor::kPageEventMessage);
  message->GetArgumentList()->SetString(0, arguments[0].get<std::string>());
  message->GetArgumentList()->SetString(1, arguments[1].get<std::string>());
  client->OnProcessMessageReceived(this, frame.get(), PID_RENDERER, message);
}

namespace {

void OnEvent(int generation, const std::string& session, const std::string& method, Json& params) {
  if (method == "Target.targetCreated") {
    // A window.open of a page: the page's client decides, and a pop-up it refuses is closed again.
    const Json& info = Field(params, "targetInfo");
    CefRefPtr<Browser> opener;
    {
      std::lock_guard lock(R().mutex);
      auto it = R().byTarget.find(Text(info, "openerId"));
      if (it == R().byTarget.end() || Text(info, "type") != "page") return;
      opener = it->second;
    }
    std::string target = Text(info, "targetId"), url = Text(info, "url");
    PostUi([opener, target, url, generation] {
      CefRefPtr<CefClient> client = opener->GetClient();
      auto handler = client ? client->GetLifeSpanHandler() : nullptr;
      CefPopupFeatures features;
      CefWindowInfo window;
      CefRefPtr<CefClient> popupClient = client;
      CefBrowserSettings settings;
      CefRefPtr<CefDictionaryValue> extra;
      bool noJavascriptAccess = false;
      // Pop-up browsers are not made here, so one that the client would allow is closed all the same.
      if (handler) {
        handler->OnBeforePopup(opener.get(), opener->GetMainFrame(), 1, url, "", CEF_WOD_NEW_FOREGROUND_TAB, true,
                               features, window, popupClient, settings, extra, &noJavascriptAccess);
      }
      Link link = CurrentLink();
      if (link && link.generation == generation) link.devtools->Send("Target.closeTarget", {{"targetId", target}});
    });
    return;
  }
  if (session.empty()) return;
  CefRefPtr<Browser> browser;
  {
    std::lock_guard lock(R().mutex);
    auto it = R().bySession.find(session);
    if (it == R().bySession.end()) return;
    browser = it->second;
  }
  browser->OnEvent(method, params);
}

// Chromium went away: logged once, and its pages stop drawing until their next load.
void OnLost(int generation) {
  std::vector<CefRefPtr<Browser>> lost;
  {
    std::lock_guard lock(R().mutex);
    // A connection that was never put in use (its set-up failed) had no pages.
    if (generation > R().generation) return;
    for (auto it = R().bySession.begin(); it != R().bySession.end();) {
      if (it->second->Generation() != generation) {
        ++it;
        continue;
      }
      lost.push_back(it->second);
      it = R().bySession.erase(it);
    }
    for (auto it = R().byTarget.begin(); it != R().byTarget.end();) {
      it = it->second->Generation() == generation ? R().byTarget.erase(it) : std::next(it);
    }
  }
  RuntimeLog(LogLevel::Error, "lost the DevTools connection to Chromium; " + std::to_string(lost.size()) +
                                  " page(s) stop drawing until they are loaded again");
  for (auto& browser : lost) PostUi([browser, generation] { browser->LostOnUi(generation); });
}

}  // namespace

void SetPngDecode(PngDecode decode) {
  std::lock_guard lock(R().mutex);
  if (!R().decoder) R().decoder = std::make_unique<FrameDecoder>();
  R().decoder->SetDecode(std::move(decode));
}

void SetTimeouts(const Timeouts& timeouts) {
  std::lock_guard lock(R().mutex);
  R().timeouts = timeouts;
}

bool Initialize(const CefSettings& settings, CefRefPtr<CefApp>) {
  std::lock_guard lock(R().mutex);
  if (R().running) return false;
  OpenRuntimeLog(CefString(&settings.log_file), settings.log_severity);
  const char* url = std::getenv(kEndpointVariable);
  if (!url || !ParseDevToolsUrl(url)) {
    RuntimeLog(LogLevel::Error, std::string(kEndpointVariable) + " names no DevTools endpoint on loopback");
    R().exitCode = 1;
    return false;
  }
  R().pageScript = PageScript();
  R().ui = std::make_unique<TaskThread>();
  R().io = std::make_unique<TaskThread>();
  R().setup = std::make_unique<TaskThread>();
  if (!R().decoder) R().decoder = std::make_unique<FrameDecoder>();
  R().exitCode = 0;
  R().running = true;
  return true;
}

int ExitCode() {
  std::lock_guard lock(R().mutex);
  return R().exitCode;
}

bool CreateBrowser(const CefWindowInfo&, CefRefPtr<CefClient> client, const CefString& url,
                   const CefBrowserSettings& settings) {
  CefRefPtr<Browser> browser;
  {
    std::lock_guard lock(R().mutex);
    if (!R().running || !client) return false;
    browser = new Browser(R().nextId++, client, url.ToString(), settings.windowless_frame_rate);
  }
  PostSetup([browser] { browser->AttachOnSetup(true); });
  return true;
}

}  // namespace cef_chromium
