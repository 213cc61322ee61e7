// Browsers and frames over DevTools: each browser is a page target with a session of its own on one
// connection. Callbacks keep the in-process runtime's threads: the client's handlers on the UI thread, its
// resource handlers on the IO thread, each delivered later and never from inside the call that caused it.

#include "platform/cef/chromium/ChromiumRuntime.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>

#include "include/cef_request.h"
#include "include/cef_resource_handler.h"
#include "include/cef_response.h"
#include "platform/cef/chromium/DevToolsConnection.h"
#include "platform/cef/chromium/DevToolsInput.h"
#include "platform/cef/chromium/FrameworkLog.h"
#include "platform/cef/chromium/JsonFields.h"
#include "platform/cef/chromium/PngImage.h"
#include "platform/cef/runtime/NoCallback.h"
#include "platform/cef/runtime/TaskThread.h"

std::string_view ChromiumPageBootstrap();

namespace cef_chromium {
namespace {

using Json = nlohmann::json;
using cef_runtime::NoCallback;
using cef_runtime::TaskThread;

constexpr auto kCallTimeout = std::chrono::seconds(10);
constexpr auto kConnectTimeout = std::chrono::seconds(10);
constexpr char kBinding[] = "__qorBinding";

// What the page bridge program does in a render process, here run by Chromium itself in every document: the
// main frame gets the native send function (a binding to this runtime) and then the bootstrap; other frames
// lose the binding too.
std::string PageScript() {
  std::string script = R"((function () {
  var binding = window.__qorBinding;
  delete window.__qorBinding;
  if (window !== window.top || typeof binding !== 'function') return;
  window.__qorSend = function (name, data) {
    if (arguments.length !== 2 || typeof name !== 'string' || typeof data !== 'string') {
      throw new Error('qor.emit(name, data)');
    }
    binding(JSON.stringify([name, data]));
  };
})();
if (window === window.top) {)";
  script += ChromiumPageBootstrap();
  script += "}\n";
  return script;
}

class Browser;

struct Runtime {
  std::mutex mutex;
  bool running = false;
  int exitCode = 0;
  int nextId = 1;
  std::string pageScript;
  std::unique_ptr<DevToolsConnection> devtools;
  std::unique_ptr<TaskThread> ui, io;
  std::map<std::string, CefRefPtr<Browser>> bySession;
  std::map<std::string, CefRefPtr<Browser>> byTarget;
};

// Never destroyed: the framework is never shut down, and its threads outlive main.
Runtime& R() {
  static Runtime* runtime = new Runtime();
  return *runtime;
}

void PostUi(std::function<void()> task) { R().ui->Post(std::move(task)); }
void PostIo(std::function<void()> task) { R().io->Post(std::move(task)); }
DevToolsConnection& Devtools() { return *R().devtools; }

class Frame : public CefFrame {
 public:
  Frame(Browser* browser, std::string id, bool main) : browser_(browser), id_(std::move(id)), main_(main) {}

  bool IsValid() override;
  void LoadURL(const CefString& url) override;
  void ExecuteJavaScript(const CefString& code, const CefString& script_url, int start_line) override;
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
  Browser(int id, CefRefPtr<CefClient> client, std::string url, int frameRate)
      : id_(id), frameRate_(frameRate), initialUrl_(std::move(url)), client_(client) {}

  // CefBrowser
  bool IsValid() override { return !Closed(); }
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  void Reload() override {
    CefRefPtr<Browser> self(this);
    PostUi([self] { self->Command("Page.reload", Json::object()); });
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
  // Every page has its focus emulated from the start, so keys reach it whatever Chromium's windows do.
  void SetFocus(bool) override {}
  CefRefPtr<CefClient> GetClient() override {
    std::lock_guard lock(mutex_);
    return client_;
  }
  void WasResized() override {
    CefRefPtr<Browser> self(this);
    PostUi([self] { self->ApplySizeOnUi(); });
  }
  void WasHidden(bool hidden) override {
    {
      std::lock_guard lock(mutex_);
      hidden_ = hidden;
    }
    if (!hidden) Invalidate(PET_VIEW);
  }
  void Invalidate(PaintElementType) override {
    CefRefPtr<Browser> self(this);
    PostUi([self] { self->CaptureOnUi(); });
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
  void CreateOnUi();
  void OnEvent(const std::string& method, const Json& params);
  void NavigateOnUi(CefRefPtr<Frame> frame, const std::string& url);
  void EvaluateOnUi(CefRefPtr<Frame> frame, const std::string& code);

 private:
  bool Closed() {
    std::lock_guard lock(mutex_);
    return closed_;
  }
  std::string Session() {
    std::lock_guard lock(mutex_);
    return session_;
  }
  void Command(const std::string& method, Json params, DevToolsConnection::Reply reply = {}) {
    std::string session = Session();
    if (!session.empty()) Devtools().Send(method, std::move(params), session, std::move(reply));
  }
  void Input(const char* method, Json params) {
    CefRefPtr<Browser> self(this);
    PostUi([self, method, params = std::move(params)]() mutable { self->Command(method, std::move(params)); });
  }
  // The frame of that id, made on first sight; the caller holds mutex_.
  CefRefPtr<Frame> FrameLocked(const std::string& id) {
    if (id.empty() || id == targetId_) return main_;
    auto& frame = frames_[id];
    if (!frame) frame = new Frame(this, id, false);
    return frame;
  }
  CefRefPtr<Frame> FrameOf(const std::string& id) {
    std::lock_guard lock(mutex_);
    return FrameLocked(id);
  }
  void ApplySizeOnUi();
  void CaptureOnUi();
  void PaintOnUi(const std::string& base64, const Json& ackSession);
  void CloseOnUi();
  void RequestOnUi(CefRefPtr<Frame> frame, std::string requestId, std::string url, bool document);
  void RequestOnIo(CefRefPtr<Frame> frame, std::string requestId, std::string url, bool document);
  void BindingOnUi(CefRefPtr<Frame> frame, const std::string& payload);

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
  KeyInput keys_;

  IMPLEMENT_REFCOUNTING(Browser);
};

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

void Browser::CreateOnUi() {
  DevToolsConnection& devtools = Devtools();
  auto target = devtools.Call("Target.createTarget", {{"url", "about:blank"}}, "", kCallTimeout);
  std::string targetId = target ? Text(*target, "targetId") : "";
  if (targetId.empty()) return;
  auto attached = devtools.Call("Target.attachToTarget", {{"targetId", targetId}, {"flatten", true}}, "", kCallTimeout);
  std::string session = attached ? Text(*attached, "sessionId") : "";
  if (session.empty()) return;
  {
    std::lock_guard lock(mutex_);
    targetId_ = targetId;
    session_ = session;
  }
  {
    std::lock_guard lock(R().mutex);
    R().bySession[session] = this;
    R().byTarget[targetId] = this;
  }
  const Json transparent = {{"r", 0}, {"g", 0}, {"b", 0}, {"a", 0}};
  const std::pair<const char*, Json> setup[] = {
      {"Page.enable", Json::object()},
      {"Runtime.enable", Json::object()},
      {"Runtime.addBinding", {{"name", kBinding}}},
      {"Page.addScriptToEvaluateOnNewDocument", {{"source", R().pageScript}}},
      {"Fetch.enable", {{"patterns", Json::array({{{"urlPattern", "*"}}})}}},
      {"Emulation.setDefaultBackgroundColorOverride", {{"color", transparent}}},
      {"Emulation.setFocusEmulationEnabled", {{"enabled", true}}},
  };
  for (auto& [method, params] : setup) {
    if (!devtools.Call(method, params, session, kCallTimeout)) return;
  }
  ApplySizeOnUi();
  if (!devtools.Call("Page.startScreencast", {{"format", "png"}, {"everyNthFrame", 1}}, session, kCallTimeout)) return;
  CefRefPtr<CefClient> client = GetClient();
  if (!client) return;
  if (auto handler = client->GetLifeSpanHandler()) handler->OnAfterCreated(this);
  NavigateOnUi(main_, initialUrl_);
}

void Browser::ApplySizeOnUi() {
  CefRefPtr<CefClient> client = GetClient();
  auto handler = client ? client->GetRenderHandler() : nullptr;
  if (!handler) return;
  CefRect rect;
  handler->GetViewRect(this, rect);
  if (rect.width <= 0 || rect.height <= 0) return;
  Command("Emulation.setDeviceMetricsOverride",
          {{"width", rect.width}, {"height", rect.height}, {"deviceScaleFactor", 1}, {"mobile", false}});
}

void Browser::NavigateOnUi(CefRefPtr<Frame> frame, const std::string& url) {
  if (Closed()) return;
  Json params = {{"url", url}};
  if (!frame->main_) params["frameId"] = frame->id_;
  Command("Page.navigate", std::move(params));
}

void Browser::EvaluateOnUi(CefRefPtr<Frame> frame, const std::string& code) {
  if (Closed()) return;
  Json params = {{"expression", code}};
  if (!frame->main_) {
    std::lock_guard lock(mutex_);
    auto it = std::find_if(contexts_.begin(), contexts_.end(), [&](auto& c) { return c.second == frame->id_; });
    if (it == contexts_.end()) return;
    params["contextId"] = it->first;
  }
  Command("Runtime.evaluate", std::move(params));
}

void Browser::CaptureOnUi() {
  {
    std::lock_guard lock(mutex_);
    if (closed_ || hidden_) return;
  }
  CefRefPtr<Browser> self(this);
  Command("Page.captureScreenshot", {{"format", "png"}}, [self](const Json& reply) {
    if (!Field(reply, "result").is_object()) return;
    std::string data = Text(Field(reply, "result"), "data");
    PostUi([self, data] { self->PaintOnUi(data, Json()); });
  });
}

void Browser::PaintOnUi(const std::string& base64, const Json& ackSession) {
  bool skip;
  {
    std::lock_guard lock(mutex_);
    skip = closed_ || hidden_;
  }
  CefRefPtr<CefClient> client = GetClient();
  auto handler = client ? client->GetRenderHandler() : nullptr;
  if (!skip && handler) {
    auto bytes = DecodeBase64(base64);
    auto image = bytes ? DecodePng(*bytes) : std::nullopt;
    if (image) {
      handler->OnPaint(this, PET_VIEW, {CefRect(0, 0, image->width, image->height)}, image->bgra.data(), image->width,
                       image->height);
    }
  }
  // Acknowledged once painted, so that Chromium sends frames no faster than they are taken.
  if (!ackSession.is_null()) Command("Page.screencastFrameAck", {{"sessionId", ackSession}});
}

void Browser::CloseOnUi() {
  std::string session, target;
  CefRefPtr<CefClient> client;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    session = session_;
    target = targetId_;
    client = client_;
  }
  if (!target.empty()) Devtools().Send("Target.closeTarget", {{"targetId", target}});
  if (client) {
    if (auto handler = client->GetLifeSpanHandler()) handler->OnBeforeClose(this);
  }
  {
    std::lock_guard lock(R().mutex);
    R().bySession.erase(session);
    R().byTarget.erase(target);
  }
  // The framework lets go of its client once the browser has closed.
  std::lock_guard lock(mutex_);
  client_ = nullptr;
  session_.clear();
  frames_.clear();
}

void Browser::OnEvent(const std::string& method, const Json& params) {
  CefRefPtr<Browser> self(this);
  if (method == "Page.frameNavigated") {
    const Json& f = Field(params, "frame");
    std::string url = Text(f, "url") + Text(f, "urlFragment");
    CefRefPtr<Frame> frame = FrameOf(Text(f, "id"));
    PostUi([self, frame, url] {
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
    std::string data = Text(params, "data");
    Json ack = Field(params, "sessionId");
    PostUi([self, data = std::move(data), ack] { self->PaintOnUi(data, ack); });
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
    if (Text(params, "name") != kBinding) return;
    CefRefPtr<Frame> frame;
    {
      std::lock_guard lock(mutex_);
      auto it = contexts_.find(Integer(params, "executionContextId"));
      if (it == contexts_.end()) return;
      frame = FrameLocked(it->second);
    }
    std::string payload = Text(params, "payload");
    PostUi([self, frame, payload] { self->BindingOnUi(frame, payload); });
  } else if (method == "Fetch.requestPaused") {
    std::string requestId = Text(params, "requestId");
    std::string url = Text(Field(params, "request"), "url") + Text(Field(params, "request"), "urlFragment");
    bool document = Text(params, "resourceType") == "Document";
    CefRefPtr<Frame> frame = FrameOf(Text(params, "frameId"));
    if (document) {
      PostUi([self, frame, requestId, url] { self->RequestOnUi(frame, requestId, url, true); });
    } else {
      PostIo([self, frame, requestId, url] { self->RequestOnIo(frame, requestId, url, false); });
    }
  } else if (method == "Page.javascriptDialogOpening") {
    // The framework's windowless browsers have no dialogs: alert, confirm and prompt return at once as
    // dismissed, and leaving a page is not held up. Unanswered, Chromium would hold the page for ever.
    Command("Page.handleJavaScriptDialog", {{"accept", Text(params, "type") == "beforeunload"}});
  } else if (method == "Inspector.detached" || method == "Inspector.targetCrashed") {
    PostUi([self] { self->CloseOnUi(); });
  }
}

void Browser::RequestOnUi(CefRefPtr<Frame> frame, std::string requestId, std::string url, bool document) {
  CefRefPtr<CefClient> client = GetClient();
  if (!client) return;
  if (auto handler = client->GetRequestHandler()) {
    CefRefPtr<CefRequest> request = CefRequest::Create();
    request->SetURL(url);
    if (handler->OnBeforeBrowse(this, frame.get(), request, false, false)) {
      Command("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Aborted"}});
      return;
    }
  }
  CefRefPtr<Browser> self(this);
  PostIo([self, frame, requestId, url, document] { self->RequestOnIo(frame, requestId, url, document); });
}

void Browser::RequestOnIo(CefRefPtr<Frame> frame, std::string requestId, std::string url, bool document) {
  CefRefPtr<CefClient> client = GetClient();
  if (!client) return;
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  CefRefPtr<CefResourceHandler> resource;
  if (auto requestHandler = client->GetRequestHandler()) {
    bool disableDefault = false;
    if (auto handler = requestHandler->GetResourceRequestHandler(this, frame.get(), request, document, false, "",
                                                                 disableDefault)) {
      resource = handler->GetResourceHandler(this, frame.get(), request);
    }
  }
  if (!resource) {
    if (document) frame->status_ = 0;
    Command("Fetch.continueRequest", {{"requestId", requestId}});
    return;
  }
  CefRefPtr<NoCallback> callback = new NoCallback();
  bool handle = false;
  if (!resource->Open(request, handle, callback.get()) || !handle) {
    Command("Fetch.failRequest", {{"requestId", requestId}, {"errorReason", "Failed"}});
    return;
  }
  CefRefPtr<CefResponse> response = CefResponse::Create();
  int64_t length = -1;
  CefString redirect;
  resource->GetResponseHeaders(response, length, redirect);
  if (document) frame->status_ = response->GetStatus();
  std::string body;
  char buffer[16384];
  int read = 0;
  while (resource->Read(buffer, sizeof buffer, read, callback.get()) && read > 0) body.append(buffer, read);
  Json headers = Json::array();
  if (!response->GetMimeType().empty()) {
    headers.push_back({{"name", "Content-Type"}, {"value", response->GetMimeType().ToString()}});
  }
  CefResponse::HeaderMap map;
  response->GetHeaderMap(map);
  for (auto& [name, value] : map) headers.push_back({{"name", name.ToString()}, {"value", value.ToString()}});
  Json params = {{"requestId", requestId},
                 {"responseCode", response->GetStatus()},
                 {"responseHeaders", headers},
                 {"body", EncodeBase64(body)}};
  if (!response->GetStatusText().empty()) params["responsePhrase"] = response->GetStatusText().ToString();
  Command("Fetch.fulfillRequest", std::move(params));
}

void Browser::BindingOnUi(CefRefPtr<Frame> frame, const std::string& payload) {
  CefRefPtr<CefClient> client = GetClient();
  if (!client) return;
  Json arguments = Json::parse(payload, nullptr, false);
  if (!arguments.is_array() || arguments.size() != 2 || !arguments[0].is_string() || !arguments[1].is_string()) return;
  CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create("qor.emit");
  message->GetArgumentList()->SetString(0, arguments[0].get<std::string>());
  message->GetArgumentList()->SetString(1, arguments[1].get<std::string>());
  client->OnProcessMessageReceived(this, frame.get(), PID_RENDERER, message);
}

void OnEvent(const std::string& session, const std::string& method, const Json& params) {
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
    PostUi([opener, target, url] {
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
      Devtools().Send("Target.closeTarget", {{"targetId", target}});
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

}  // namespace

bool Initialize(const CefSettings& settings, CefRefPtr<CefApp>) {
  {
    std::lock_guard lock(R().mutex);
    if (R().running) return false;
  }
  const char* url = std::getenv(kEndpointVariable);
  auto endpoint = url ? ParseDevToolsUrl(url) : std::nullopt;
  if (!endpoint) {
    std::lock_guard lock(R().mutex);
    R().exitCode = 1;
    return false;
  }
  // The threads exist before the connection delivers its first event.
  R().pageScript = PageScript();
  R().ui = std::make_unique<TaskThread>();
  R().io = std::make_unique<TaskThread>();
  if (settings.log_severity != LOGSEVERITY_DISABLE) {
    SetFrameworkLog(std::filesystem::path(CefString(&settings.log_file).ToString16()));
  }
  R().devtools = std::make_unique<DevToolsConnection>(FrameworkLog);
  if (!R().devtools->Open(*endpoint, OnEvent, kConnectTimeout) ||
      !R().devtools->Call("Target.setDiscoverTargets", {{"discover", true}}, "", kCallTimeout)) {
    std::lock_guard lock(R().mutex);
    R().exitCode = 2;
    return false;
  }
  std::lock_guard lock(R().mutex);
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
    if (!R().running || !client || !R().devtools->Connected()) return false;
    browser = new Browser(R().nextId++, client, url.ToString(), settings.windowless_frame_rate);
  }
  PostUi([browser] { browser->CreateOnUi(); });
  return true;
}

}  // namespace cef_chromium
