#include "client/web/View.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "client/web/PageFiles.h"
#include "client/web/PageOrigin.h"
#include "include/cef_browser.h"
#include "include/cef_stream.h"
#include "include/wrapper/cef_stream_resource_handler.h"
#include "shared/LauncherClientContract.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

CefRefPtr<CefResourceHandler> StreamHandler(int status, const char* statusText, const std::string& mime,
                                            CefResponse::HeaderMap headers, const std::string& body) {
  CefRefPtr<CefStreamReader> stream = CefStreamReader::CreateForData(const_cast<char*>(body.data()), body.size());
  return new CefStreamResourceHandler(status, statusText, mime, std::move(headers), stream);
}

// What the browser makes of a URL before it loads it, as far as telling two apart needs: without tabs and line
// breaks, without controls and spaces at either end, with backslashes and dot segments of the path resolved, and
// percent-decoded. Left out, a load whose URL it rewrote would never count as started.
std::string PlainUrl(std::string_view url) {
  // The browser keeps a '%' that starts no escape as it stands.
  auto decode = [](std::string_view part) { return PercentDecode(part).value_or(std::string(part)); };
  while (!url.empty() && static_cast<unsigned char>(url.front()) <= ' ') url.remove_prefix(1);
  while (!url.empty() && static_cast<unsigned char>(url.back()) <= ' ') url.remove_suffix(1);
  std::string text;
  for (char c : url) {
    if (c != '\t' && c != '\n' && c != '\r') text.push_back(c);
  }
  const size_t scheme = text.find("://");
  const size_t pathStart = scheme == std::string::npos ? std::string::npos : text.find('/', scheme + 3);
  if (pathStart == std::string::npos) return decode(text);
  const size_t pathEnd = std::min(text.find_first_of("?#", pathStart), text.size());
  std::vector<std::string> segments;
  bool trailingSlash = false;
  size_t at = pathStart + 1;
  for (;;) {
    const size_t end = std::min(text.find_first_of("/\\", at), pathEnd);
    std::string segment = decode(std::string_view(text).substr(at, end - at));
    const bool last = end >= pathEnd;
    if (segment == "..") {
      if (!segments.empty()) segments.pop_back();
      trailingSlash = last;
    } else if (segment == ".") {
      trailingSlash = last;
    } else {
      segments.push_back(std::move(segment));
    }
    if (last) break;
    at = end + 1;
  }
  std::string out = decode(std::string_view(text).substr(0, pathStart));
  for (auto& segment : segments) out += "/" + segment;
  if (trailingSlash || segments.empty()) out += "/";
  return out + decode(std::string_view(text).substr(pathEnd));
}

bool SameUrl(std::string_view asked, std::string_view committed) {
  if (asked == committed) return true;
  return PlainUrl(asked) == PlainUrl(committed);
}

std::string_view WithoutFragment(std::string_view url) { return url.substr(0, url.find('#')); }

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
    return;
  }
  // A page that never loads must not keep every frame's emit.
  if (pendingScripts_.size() >= kPendingScriptLimit || code.size() > kPendingScriptBytes - pendingBytes_) {
    if (!std::exchange(pendingDropLogged_, true)) {
      LogFormat("[web] page {} has not loaded: scripts for it beyond {} are dropped", name_, pendingScripts_.size());
    }
    return;
  }
  pendingBytes_ += code.size();
  pendingScripts_.push_back(code);
}

void View::LoadViewUrl(const std::string& url) {
  std::lock_guard lock(stateLock_);
  if (!browser_) {
    pendingUrl_ = url;
    AwaitLocked(url);
    return;
  }
  CefRefPtr<CefFrame> frame = browser_->GetMainFrame();
  // No load will end for a URL that OnBeforeBrowse turns away, nor where only the fragment changes.
  const std::string current = frame->GetURL().ToString();
  const bool sameDocument = awaitedUrl_.empty() && url.find('#') != std::string::npos &&
                            SameUrl(WithoutFragment(url), WithoutFragment(current));
  if (IsUnderPageOrigin(url) && !sameDocument) AwaitLocked(url);
  frame->LoadURL(url);
}

void View::AwaitLocked(const std::string& url) {
  // As the frame is given it: text that is not UTF-8 arrives there with its bytes replaced.
  awaitedUrl_ = CefString(url).ToString();
  awaitedBegun_ = false;
  loaded_ = false;
  auto asked = std::find_if(askedLoads_.begin(), askedLoads_.end(),
                            [&](const AskedLoad& load) { return SameUrl(load.url, awaitedUrl_); });
  if (asked != askedLoads_.end()) {
    ++asked->count;
    return;
  }
  // The URL asked for longest ago goes first; the awaited one is counted however often it was asked for.
  if (askedLoads_.size() >= kAskedLoadLimit) askedLoads_.erase(askedLoads_.begin());
  askedLoads_.push_back({awaitedUrl_, 1});
}

void View::CloseViewBrowser() {
  std::lock_guard lock(stateLock_);
  closing_ = true;
  *open_ = false;
  if (browser_) browser_->GetHost()->CloseBrowser(true);
}

CefRefPtr<CefBrowserHost> View::GetViewHost() {
  std::lock_guard lock(stateLock_);
  return browser_ ? browser_->GetHost() : nullptr;
}

bool View::BrowserGone() {
  std::lock_guard lock(stateLock_);
  if (browser_) return false;
  // The framework holds its client from the creation until it lets go of it; only the layer's list is left then.
  return gone_ || HasOneRef();
}

void View::ExpectBrowser() {
  std::lock_guard lock(stateLock_);
  gone_ = false;
  loaded_ = documentLoaded_ = false;
  pendingUrl_.clear();
  EndWaitLocked();
}

void View::CreateViewBrowser(const std::string& url) {
  CefWindowInfo window;
  window.SetAsWindowless(kNullWindowHandle);
  window.runtime_style = CEF_RUNTIME_STYLE_ALLOY;
  CefBrowserSettings settings;
  settings.windowless_frame_rate = 60;
  if (CefBrowserHost::CreateBrowser(window, this, url, settings, nullptr, nullptr)) {
    LogFormat("[web] opening {}", url);
    return;
  }
  LogFormat("[web] could not open {}", url);
  std::lock_guard lock(stateLock_);
  gone_ = true;
}

void View::EndWaitLocked() {
  awaitedUrl_.clear();
  askedLoads_.clear();
  awaitedBegun_ = false;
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
  bool unasked;
  std::string reopen;
  {
    std::lock_guard lock(stateLock_);
    browser_ = nullptr;
    unasked = !closing_;
    if (unasked) {
      // The page closed itself while a load the layer asked for was on its way (a script opening it again on the
      // page's last event): that load is the page's now, in a browser of its own. The layer, holding the page
      // until then, finds a browser coming; its later loads wait for it.
      reopen = awaitedUrl_;
      gone_ = reopen.empty();
      loaded_ = documentLoaded_ = false;
      pendingUrl_.clear();
      askedLoads_.assign(1, {reopen, 1});
      awaitedBegun_ = false;
      if (reopen.empty()) EndWaitLocked();
    }
  }
  // Closed by the page itself: its last frame must not stay over the game.
  if (unasked) {
    std::lock_guard lock(frameLock_);
    bgra_.clear();
    frameWidth_ = frameHeight_ = 0;
  }
  if (!reopen.empty()) CreateViewBrowser(reopen);
}

void View::OnLoadStart(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, TransitionType) {
  if (!frame || !frame->IsMain()) return;
  const std::string url = frame->GetURL().ToString();
  std::lock_guard lock(stateLock_);
  loaded_ = documentLoaded_ = false;
  if (awaitedUrl_.empty()) return;
  // Once the awaited load has begun, a later document of the origin replaces it, whether the page went there
  // itself or the browser wrote the URL in a way not told apart here.
  if (SameUrl(awaitedUrl_, url) || (awaitedBegun_ && IsUnderPageOrigin(url))) EndWaitLocked();
}

void View::OnLoadEnd(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, int) {
  if (!frame || !frame->IsMain()) return;
  {
    std::lock_guard lock(stateLock_);
    documentLoaded_ = true;
  }
  RunPendingScripts(frame);
}

// A load that does not commit (a file the browser downloads instead of showing, one that failed, one that a later
// load aborted) leaves the page with the document it had: once no load of the awaited document is left, the scripts
// kept for it go to that one, and so do the later ones.
void View::OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, ErrorCode, const CefString&,
                       const CefString& failedUrl) {
  if (!frame || !frame->IsMain()) return;
  const std::string url = failedUrl.ToString();
  bool loaded;
  {
    std::lock_guard lock(stateLock_);
    if (awaitedUrl_.empty()) return;
    auto failed = std::find_if(askedLoads_.begin(), askedLoads_.end(),
                               [&](const AskedLoad& load) { return SameUrl(load.url, url); });
    if (failed == askedLoads_.end()) return;
    if (--failed->count == 0) askedLoads_.erase(failed);
    if (std::any_of(askedLoads_.begin(), askedLoads_.end(),
                    [&](const AskedLoad& load) { return SameUrl(load.url, awaitedUrl_); })) {
      return;
    }
    EndWaitLocked();
    loaded = documentLoaded_;
  }
  if (loaded) RunPendingScripts(frame);
}

void View::RunPendingScripts(CefRefPtr<CefFrame> frame) {
  // Scripts given while the taken ones go out join the queue, so that none of them overtakes those.
  for (;;) {
    std::vector<std::string> scripts;
    {
      std::lock_guard lock(stateLock_);
      if (!awaitedUrl_.empty()) return;
      if (pendingScripts_.empty()) {
        loaded_ = true;
        pendingDropLogged_ = false;
        return;
      }
      scripts.swap(pendingScripts_);
      pendingBytes_ = 0;
    }
    for (auto& code : scripts) frame->ExecuteJavaScript(code, frame->GetURL(), 0);
  }
}

bool View::OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request, bool, bool) {
  if (!frame || !frame->IsMain()) return false;
  const std::string url = request->GetURL().ToString();
  if (!IsUnderPageOrigin(url)) return true;
  std::lock_guard lock(stateLock_);
  if (!awaitedUrl_.empty() && SameUrl(awaitedUrl_, url)) awaitedBegun_ = true;
  return false;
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
  if (!message || message->GetName().ToString() != kPageEventMessage) return false;
  if (!frame || !frame->IsMain() || !IsUnderPageOrigin(frame->GetURL().ToString())) return true;
  CefRefPtr<CefListValue> arguments = message->GetArgumentList();
  layer_->Push({name_, arguments->GetString(0).ToString(), arguments->GetString(1).ToString()}, open_);
  return true;
}

}  // namespace qor::client
