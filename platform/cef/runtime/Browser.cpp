// Browsers and frames: creation, navigation, resource requests, paint frames, input, messages and closing.

#include <algorithm>
#include <cctype>
#include <cstring>
#include <iterator>

#include "include/cef_request.h"
#include "platform/cef/runtime/Internal.h"
#include "platform/cef/runtime/ResourceFetch.h"

namespace cef_runtime {
namespace {

CefRefPtr<CefRequest> MakeRequest(const std::string& url) {
  CefRefPtr<CefRequest> request = CefRequest::Create();
  request->SetURL(url);
  return request;
}

// The synthetic image: one colour per document URL, opaque.
void FillFrame(std::vector<uint8_t>& pixels, const std::string& url) {
  uint32_t hash = 2166136261u;
  for (unsigned char c : url) hash = (hash ^ c) * 16777619u;
  for (size_t i = 0; i + 3 < pixels.size(); i += 4) {
    pixels[i] = static_cast<uint8_t>(hash);
    pixels[i + 1] = static_cast<uint8_t>(hash >> 8);
    pixels[i + 2] = static_cast<uint8_t>(hash >> 16);
    pixels[i + 3] = 255;
  }
}

// What Chromium shows as a document; an answer of any other type it downloads instead, and a frame's load of it
// never commits.
bool ShownAsDocument(std::string mime) {
  mime = mime.substr(0, mime.find(';'));
  while (!mime.empty() && mime.back() == ' ') mime.pop_back();
  for (char& c : mime) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  static const char* const kShown[] = {"application/json", "application/xml", "application/xhtml+xml",
                                       "application/javascript"};
  for (const char* prefix : {"text/", "image/", "audio/", "video/"}) {
    if (mime.rfind(prefix, 0) == 0) return true;
  }
  return mime.empty() || std::find(std::begin(kShown), std::end(kShown), mime) != std::end(kShown);
}

}  // namespace

bool FrameImpl::IsValid() {
  std::lock_guard lock(browser_->mutex_);
  return !browser_->closed_;
}

void FrameImpl::LoadURL(const CefString& url) {
  CefRefPtr<BrowserImpl> b(browser_);
  CefRefPtr<FrameImpl> self(this);
  Post(Thread::Ui, [b, self, u = url.ToString()] { b->NavigateOnUi(self, u, false); });
}

void FrameImpl::ExecuteJavaScript(const CefString& code, const CefString& scriptUrl, int startLine) {
  CefRefPtr<BrowserImpl> b(browser_);
  CefRefPtr<FrameImpl> self(this);
  Post(Thread::Renderer, [b, self, c = code.ToString(), u = scriptUrl.ToString(), startLine] {
    std::lock_guard lock(b->mutex_);
    self->scripts_.push_back({c, u, startLine, self->document_});
  });
}

CefRefPtr<CefFrame> FrameImpl::GetParent() { return main_ ? nullptr : browser_->GetMainFrame(); }

CefString FrameImpl::GetURL() {
  std::lock_guard lock(browser_->mutex_);
  return url_;
}

CefRefPtr<CefBrowser> FrameImpl::GetBrowser() { return browser_; }

CefRefPtr<CefV8Context> FrameImpl::GetV8Context() {
  std::lock_guard lock(browser_->mutex_);
  return context_.get();
}

void FrameImpl::SendProcessMessage(CefProcessId target, CefRefPtr<CefProcessMessage> message) {
  if (!message) return;
  CefRefPtr<BrowserImpl> b(browser_);
  CefRefPtr<FrameImpl> self(this);
  if (target == PID_BROWSER) {
    Post(Thread::Ui, [b, self, message] {
      if (auto client = b->GetClient()) client->OnProcessMessageReceived(b.get(), self.get(), PID_RENDERER, message);
    });
  } else {
    Post(Thread::Renderer, [b, self, message] {
      if (auto handler = RenderHandler()) handler->OnProcessMessageReceived(b.get(), self.get(), PID_BROWSER, message);
    });
  }
}

BrowserImpl::BrowserImpl(int id, CefRefPtr<CefClient> client, const CefWindowInfo& info,
                         const CefBrowserSettings& settings, const std::string& url)
    : id_(id),
      windowless_(info.windowless_rendering_enabled != 0),
      runtimeStyle_(info.runtime_style),
      frameRate_(settings.windowless_frame_rate),
      initialUrl_(url),
      client_(client),
      main_(new FrameImpl(this, "main", true)) {}

bool BrowserImpl::IsValid() {
  std::lock_guard lock(mutex_);
  return !closed_;
}

void BrowserImpl::Reload() {
  CefRefPtr<BrowserImpl> self(this);
  Post(Thread::Ui, [self] { self->NavigateOnUi(self->main_, self->main_->GetURL().ToString(), false); });
}

size_t BrowserImpl::GetFrameCount() {
  std::lock_guard lock(mutex_);
  return 1 + subFrames_.size();
}

void BrowserImpl::CloseBrowser(bool forceClose) {
  {
    std::lock_guard lock(mutex_);
    closeRequested_ = true;
    ++closeRequests_;
  }
  CefRefPtr<BrowserImpl> self(this);
  Post(Thread::Ui, [self, forceClose] { self->CloseOnUi(forceClose); });
}

bool BrowserImpl::TryCloseBrowser() {
  CloseBrowser(false);
  return false;
}

void BrowserImpl::SetFocus(bool focus) {
  std::lock_guard lock(mutex_);
  focused_ = focus;
}

CefRefPtr<CefClient> BrowserImpl::GetClient() {
  std::lock_guard lock(mutex_);
  return client_;
}

void BrowserImpl::WasResized() {
  {
    std::lock_guard lock(mutex_);
    ++resizes_;
  }
  Invalidate(PET_VIEW);
}

void BrowserImpl::WasHidden(bool hidden) {
  {
    std::lock_guard lock(mutex_);
    hidden_ = hidden;
  }
  if (!hidden) Invalidate(PET_VIEW);
}

void BrowserImpl::Invalidate(PaintElementType) {
  CefRefPtr<BrowserImpl> self(this);
  Post(Thread::Ui, [self] { self->PaintOnUi(); });
}

void BrowserImpl::SendKeyEvent(const CefKeyEvent& event) {
  InputEvent e;
  e.kind = InputEvent::Key;
  e.key = event;
  e.modifiers = event.modifiers;
  std::lock_guard lock(mutex_);
  input_.push_back(e);
}

void BrowserImpl::SendMouseClickEvent(const CefMouseEvent& event, MouseButtonType type, bool mouseUp, int clickCount) {
  InputEvent e;
  e.kind = InputEvent::MouseClick;
  e.x = event.x, e.y = event.y, e.modifiers = event.modifiers;
  e.button = type, e.mouseUp = mouseUp, e.clickCount = clickCount;
  std::lock_guard lock(mutex_);
  input_.push_back(e);
}

void BrowserImpl::SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) {
  InputEvent e;
  e.kind = InputEvent::MouseMove;
  e.x = event.x, e.y = event.y, e.modifiers = event.modifiers, e.mouseLeave = mouseLeave;
  std::lock_guard lock(mutex_);
  input_.push_back(e);
}

void BrowserImpl::SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) {
  InputEvent e;
  e.kind = InputEvent::MouseWheel;
  e.x = event.x, e.y = event.y, e.modifiers = event.modifiers, e.deltaX = deltaX, e.deltaY = deltaY;
  std::lock_guard lock(mutex_);
  input_.push_back(e);
}

bool BrowserImpl::Closing() {
  std::lock_guard lock(mutex_);
  return closeRequested_ || closed_;
}

void BrowserImpl::CreatedOnUi() {
  CefRefPtr<CefClient> client = GetClient();
  if (!client) return;
  if (auto handler = client->GetLifeSpanHandler()) handler->OnAfterCreated(this);
  {
    std::lock_guard lock(mutex_);
    created_ = true;
  }
  NavigateOnUi(main_, initialUrl_, false);
}

void BrowserImpl::NavigateOnUi(CefRefPtr<FrameImpl> frame, std::string url, bool userGesture) {
  CefRefPtr<CefClient> client = GetClient();
  if (!client || Closing()) return;
  CefRefPtr<CefRequest> request = MakeRequest(url);
  if (auto handler = client->GetRequestHandler()) {
    if (handler->OnBeforeBrowse(this, frame.get(), request, userGesture, false)) {
      std::lock_guard lock(mutex_);
      cancelled_.push_back(url);
      return;
    }
  }
  int navigation;
  {
    std::lock_guard lock(mutex_);
    navigation = ++frame->navigation_;
  }
  CefRefPtr<BrowserImpl> self(this);
  Post(Thread::Io, [self, frame, navigation, url] {
    Response response = self->FetchOnIo(frame, url, true);
    Post(Thread::Ui, [self, frame, navigation, url, response] { self->CommitOnUi(frame, navigation, url, response); });
  });
}

void BrowserImpl::CommitOnUi(CefRefPtr<FrameImpl> frame, int navigation, std::string url, Response response) {
  int document = 0;
  bool commits;
  {
    std::lock_guard lock(mutex_);
    if (closed_ || closeRequested_) return;
    commits = frame->navigation_ == navigation && (!response.byPage || ShownAsDocument(response.mimeType));
    if (commits) {
      frame->url_ = url;
      document = ++frame->document_;
      frame->context_ = nullptr;
    }
  }
  // As the framework does for a load that a later one replaced, or whose answer is downloaded: the frame keeps
  // its document.
  if (!commits) {
    if (auto client = GetClient()) {
      if (auto handler = client->GetLoadHandler())
        handler->OnLoadError(this, frame.get(), ERR_ABORTED, "net::ERR_ABORTED", url);
    }
    return;
  }
  // As the framework does: once the load has committed, the frame already has its new URL.
  if (auto client = GetClient()) {
    if (auto handler = client->GetLoadHandler()) handler->OnLoadStart(this, frame.get(), TT_EXPLICIT);
  }
  CefRefPtr<BrowserImpl> self(this);
  int status = response.byPage ? response.status : 0;
  Post(Thread::Renderer, [self, frame, document, status] { self->ContextOnRenderer(frame, document, status); });
}

void BrowserImpl::ContextOnRenderer(CefRefPtr<FrameImpl> frame, int document, int status) {
  CefRefPtr<V8ContextImpl> context;
  {
    std::lock_guard lock(mutex_);
    if (frame->document_ != document || closed_) return;
    context = new V8ContextImpl(this, frame);
    frame->context_ = context;
  }
  if (auto handler = RenderHandler()) {
    context->Enter();
    handler->OnContextCreated(this, frame.get(), context.get());
    context->Exit();
  }
  CefRefPtr<BrowserImpl> self(this);
  Post(Thread::Ui, [self, frame, document, status] { self->LoadEndOnUi(frame, document, status); });
}

void BrowserImpl::LoadEndOnUi(CefRefPtr<FrameImpl> frame, int document, int status) {
  CefRefPtr<CefClient> client = GetClient();
  {
    std::lock_guard lock(mutex_);
    if (!client || closed_ || frame->document_ != document) return;
  }
  if (auto handler = client->GetLoadHandler()) handler->OnLoadEnd(this, frame.get(), status);
  if (frame->main_) PaintOnUi();
}

void BrowserImpl::PaintOnUi() {
  CefRefPtr<CefClient> client = GetClient();
  std::string url;
  {
    std::lock_guard lock(mutex_);
    if (!client || closed_ || hidden_ || !created_) return;
    url = main_->url_;
  }
  auto handler = client->GetRenderHandler();
  if (!handler) return;
  CefRect rect;
  handler->GetViewRect(this, rect);
  if (rect.width <= 0 || rect.height <= 0) return;
  std::vector<uint8_t> pixels(static_cast<size_t>(rect.width) * static_cast<size_t>(rect.height) * 4);
  FillFrame(pixels, url);
  {
    std::lock_guard lock(mutex_);
    ++paints_;
  }
  handler->OnPaint(this, PET_VIEW, {CefRect(0, 0, rect.width, rect.height)}, pixels.data(), rect.width, rect.height);
}

void BrowserImpl::CloseOnUi(bool force) {
  CefRefPtr<CefClient> client;
  {
    std::lock_guard lock(mutex_);
    if (closed_) return;
    closed_ = true;
    closeForced_ = closeForced_ || force;
    client = client_;
  }
  if (client) {
    if (auto handler = client->GetLifeSpanHandler()) handler->OnBeforeClose(this);
  }
  CefRefPtr<BrowserImpl> self(this);
  Post(Thread::Renderer, [self] {
    if (auto handler = RenderHandler()) handler->OnBrowserDestroyed(self.get());
  });
  // The framework lets go of its client once the browser has closed.
  std::lock_guard lock(mutex_);
  client_ = nullptr;
  main_->context_ = nullptr;
  for (auto& f : subFrames_) f->context_ = nullptr;
}

Response BrowserImpl::FetchOnIo(CefRefPtr<FrameImpl> frame, const std::string& url, bool navigation) {
  Response result;
  CefRefPtr<CefClient> client = GetClient();
  if (!client) return result;
  FetchedResource fetched = FetchResource(client, this, frame.get(), url, navigation);
  if (fetched.outcome == FetchedResource::Outcome::NotTaken) return result;
  result.byPage = true;
  if (fetched.outcome == FetchedResource::Outcome::Failed) return result;
  result.status = fetched.status;
  result.statusText = std::move(fetched.statusText);
  result.mimeType = std::move(fetched.mimeType);
  for (auto& [name, value] : fetched.headers) result.headers.emplace(std::move(name), std::move(value));
  result.body = std::move(fetched.body);
  return result;
}

bool BrowserImpl::PopupOnUi(const std::string& url) {
  CefRefPtr<CefClient> client = GetClient();
  if (!client || Closing()) return false;
  if (auto handler = client->GetLifeSpanHandler()) {
    CefPopupFeatures features;
    CefWindowInfo info;
    CefRefPtr<CefClient> popupClient = client;
    CefBrowserSettings settings;
    CefRefPtr<CefDictionaryValue> extra;
    bool noJavascriptAccess = false;
    if (handler->OnBeforePopup(this, main_.get(), 1, url, "", CEF_WOD_NEW_FOREGROUND_TAB, true, features, info,
                               popupClient, settings, extra, &noJavascriptAccess)) {
      return false;
    }
  }
  std::lock_guard lock(mutex_);
  ++popups_;
  return true;
}

CefRefPtr<FrameImpl> BrowserImpl::FindFrame(const std::string& id) {
  std::lock_guard lock(mutex_);
  if (id.empty() || id == main_->id_) return main_;
  for (auto& f : subFrames_) {
    if (f->id_ == id) return f;
  }
  return nullptr;
}

CefRefPtr<FrameImpl> BrowserImpl::AddFrame() {
  std::lock_guard lock(mutex_);
  CefRefPtr<FrameImpl> frame = new FrameImpl(this, "frame" + std::to_string(nextFrame_++), false);
  subFrames_.push_back(frame);
  return frame;
}

BrowserState BrowserImpl::State() {
  std::vector<CefRefPtr<FrameImpl>> frames;
  BrowserState s;
  {
    std::lock_guard lock(mutex_);
    s.id = id_;
    s.created = created_;
    s.closed = closed_;
    s.closeForced = closeForced_;
    s.closeRequests = closeRequests_;
    s.hidden = hidden_;
    s.focused = focused_;
    s.resizes = resizes_;
    s.paints = paints_;
    s.windowless = windowless_;
    s.runtimeStyle = runtimeStyle_;
    s.frameRate = frameRate_;
    s.initialUrl = initialUrl_;
    s.cancelledNavigations = cancelled_;
    s.popupsCreated = popups_;
    s.input = input_;
    frames.push_back(main_);
    frames.insert(frames.end(), subFrames_.begin(), subFrames_.end());
  }
  for (auto& f : frames) {
    FrameState fs;
    CefRefPtr<V8ContextImpl> context;
    {
      std::lock_guard lock(mutex_);
      fs.id = f->id_;
      fs.main = f->main_;
      fs.url = f->url_;
      fs.document = f->document_;
      fs.evals = f->evals_;
      fs.scripts = f->scripts_;
      context = f->context_;
    }
    fs.hasContext = context != nullptr;
    if (context) fs.globals = context->Globals();
    s.frames.push_back(std::move(fs));
  }
  return s;
}

void BrowserImpl::Detach() {
  std::lock_guard lock(mutex_);
  client_ = nullptr;
  main_->context_ = nullptr;
  for (auto& f : subFrames_) f->context_ = nullptr;
  subFrames_.clear();
}

}  // namespace cef_runtime
