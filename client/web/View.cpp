#include "client/web/View.h"

#include <cstring>

#include "client/web/PageFiles.h"
#include "client/web/PageOrigin.h"
#include "include/cef_stream.h"
#include "include/wrapper/cef_stream_resource_handler.h"

namespace qor::client {
namespace {

CefRefPtr<CefResourceHandler> StreamHandler(int status, const char* statusText, const std::string& mime,
                                            CefResponse::HeaderMap headers, const std::string& body) {
  CefRefPtr<CefStreamReader> stream = CefStreamReader::CreateForData(const_cast<char*>(body.data()), body.size());
  return new CefStreamResourceHandler(status, statusText, mime, std::move(headers), stream);
}

}  // namespace

CefRefPtr<CefResourceHandler> NotFoundHandler() {
  return StreamHandler(404, "Not Found", "text/plain", {}, "Not found");
}

View::View(std::shared_ptr<WebLayerShared> layer, std::string name, std::shared_ptr<const WebFileMap> files)
    : layer_(std::move(layer)), name_(std::move(name)), files_(std::move(files)) {}

View::~View() = default;

void View::SetFiles(std::shared_ptr<const WebFileMap> files) {
  std::lock_guard lock(stateLock_);
  files_ = std::move(files);
}

void View::ExecuteOrQueueScript(const std::string& code) {
  std::lock_guard lock(stateLock_);
  if (browser_ && loaded_) {
    CefRefPtr<CefFrame> frame = browser_->GetMainFrame();
    frame->ExecuteJavaScript(code, frame->GetURL(), 0);
  } else {
    pendingScripts_.push_back(code);
  }
}

void View::LoadViewUrl(const std::string& url) {
  std::lock_guard lock(stateLock_);
  if (browser_) {
    browser_->GetMainFrame()->LoadURL(url);
  } else {
    pendingUrl_ = url;
  }
}

void View::CloseViewBrowser() {
  std::lock_guard lock(stateLock_);
  closing_ = true;
  if (browser_) browser_->GetHost()->CloseBrowser(true);
}

CefRefPtr<CefBrowserHost> View::GetViewHost() {
  std::lock_guard lock(stateLock_);
  return browser_ ? browser_->GetHost() : nullptr;
}

bool View::UseFrame(const std::function<void(int, int, const uint8_t*, uint64_t)>& use) {
  std::lock_guard lock(frameLock_);
  if (bgra_.empty()) return false;
  use(frameWidth_, frameHeight_, bgra_.data(), frameSerial_);
  return true;
}

void View::GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) { rect.Set(0, 0, layer_->width, layer_->height); }

void View::OnPaint(CefRefPtr<CefBrowser>, PaintElementType type, const RectList&, const void* buffer, int width,
                   int height) {
  if (type != PET_VIEW || !buffer || width <= 0 || height <= 0) return;
  size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
  std::lock_guard lock(frameLock_);
  frameWidth_ = width;
  frameHeight_ = height;
  bgra_.resize(bytes);
  std::memcpy(bgra_.data(), buffer, bytes);
  ++frameSerial_;
}

bool View::OnBeforePopup(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, int, const CefString&, const CefString&,
                         WindowOpenDisposition, bool, const CefPopupFeatures&, CefWindowInfo&, CefRefPtr<CefClient>&,
                         CefBrowserSettings&, CefRefPtr<CefDictionaryValue>&, bool*) {
  return true;
}

void View::OnAfterCreated(CefRefPtr<CefBrowser> browser) {
  std::lock_guard lock(stateLock_);
  browser_ = browser;
  if (closing_) {
    browser->GetHost()->CloseBrowser(true);
  } else if (!pendingUrl_.empty()) {
    browser->GetMainFrame()->LoadURL(pendingUrl_);
    pendingUrl_.clear();
  }
}

void View::OnBeforeClose(CefRefPtr<CefBrowser>) {
  std::lock_guard lock(stateLock_);
  browser_ = nullptr;
}

void View::OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, TransitionType) {
  if (!frame || !frame->IsMain()) return;
  std::lock_guard lock(stateLock_);
  loaded_ = false;
}

void View::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int) {
  if (!frame || !frame->IsMain()) return;
  std::vector<std::string> scripts;
  {
    std::lock_guard lock(stateLock_);
    loaded_ = true;
    scripts.swap(pendingScripts_);
  }
  for (auto& code : scripts) frame->ExecuteJavaScript(code, frame->GetURL(), 0);
}

bool View::OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request, bool, bool) {
  if (!frame || !frame->IsMain()) return false;
  return !IsUnderPageOrigin(request->GetURL().ToString());
}

CefRefPtr<CefResourceRequestHandler> View::GetResourceRequestHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                                     CefRefPtr<CefRequest>, bool, bool,
                                                                     const CefString&, bool&) {
  return this;
}

CefRefPtr<CefResourceHandler> View::GetResourceHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                       CefRefPtr<CefRequest> request) {
  PageRequest target = ClassifyPageRequest(request->GetURL().ToString(), name_);
  if (target.kind == PageRequest::Outside) return nullptr;
  if (target.kind == PageRequest::OtherPage) return NotFoundHandler();
  std::shared_ptr<const WebFileMap> files;
  {
    std::lock_guard lock(stateLock_);
    files = files_;
  }
  const std::string* content = files ? FindPageFile(*files, target.path) : nullptr;
  if (!content) return NotFoundHandler();
  CefResponse::HeaderMap headers;
  headers.emplace("Access-Control-Allow-Origin", "*");
  return StreamHandler(200, "OK", MimeTypeForPath(target.path), std::move(headers), *content);
}

bool View::OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefProcessId,
                                    CefRefPtr<CefProcessMessage> message) {
  if (!message || message->GetName().ToString() != "qor.emit") return false;
  if (!frame || !frame->IsMain() || !IsUnderPageOrigin(frame->GetURL().ToString())) return true;
  {
    // Sent before the close and arriving after it: the page is gone for its resource, and a page opened again under
    // its name is another run's.
    std::lock_guard lock(stateLock_);
    if (closing_) return true;
  }
  CefRefPtr<CefListValue> arguments = message->GetArgumentList();
  layer_->Push({name_, arguments->GetString(0).ToString(), arguments->GetString(1).ToString()});
  return true;
}

}  // namespace qor::client
