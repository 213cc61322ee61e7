#pragma once
// One open page: the framework's client of one off-screen browser showing a resource's page.

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "client/game/IWebLayer.h"
#include "client/web/WebLayerShared.h"
#include "include/cef_client.h"

namespace qor::client {

class View : public CefClient,
             public CefRenderHandler,
             public CefLifeSpanHandler,
             public CefLoadHandler,
             public CefRequestHandler,
             public CefResourceRequestHandler {
 public:
  View(std::shared_ptr<WebLayerShared> layer, std::string name, std::shared_ptr<const WebFileMap> files);
  ~View() override;

  // Touched by the layer only, under its views lock.
  bool visible = true;
  bool focused = false;

  // Scripts kept for a page that has not loaded, beyond which they are dropped.
  static constexpr size_t kPendingScriptLimit = 1000;
  static constexpr size_t kPendingScriptBytes = size_t{128} << 20;

  const std::string& Name() const { return name_; }
  void SetFiles(std::shared_ptr<const WebFileMap> files);
  void ExecuteOrQueueScript(const std::string& code);
  void LoadViewUrl(const std::string& url);
  void CloseViewBrowser();
  CefRefPtr<CefBrowserHost> GetViewHost();
  // No browser is there nor coming: it closed without the layer asking, or its creation was refused or failed.
  // Such a page is neither drawn nor given input, and the layer makes it a new browser when it is opened again.
  // The caller must hold no reference of its own beyond the layer's list.
  bool BrowserGone();
  // Before the layer asks the framework for a browser for this page again.
  void ExpectBrowser();
  // Asks the framework for a browser that loads `url`, and logs whether it took the request.
  void CreateViewBrowser(const std::string& url);
  // Calls `use` with the last painted frame under the frame lock; false when nothing was painted yet.
  bool UseFrame(const std::function<void(int width, int height, const uint8_t* bgra, uint64_t serial)>& use);

  // CefClient
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefProcessId sourceProcess,
                                CefRefPtr<CefProcessMessage> message) override;

  // CefRenderHandler
  void GetViewRect(CefRefPtr<CefBrowser> browser, CefRect& rect) override;
  void OnPaint(CefRefPtr<CefBrowser> browser, PaintElementType type, const RectList& dirtyRects, const void* buffer,
               int width, int height) override;

  // CefLifeSpanHandler
  bool OnBeforePopup(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int popupId, const CefString& targetUrl,
                     const CefString& targetFrameName, WindowOpenDisposition targetDisposition, bool userGesture,
                     const CefPopupFeatures& popupFeatures, CefWindowInfo& windowInfo, CefRefPtr<CefClient>& client,
                     CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue>& extraInfo,
                     bool* noJavascriptAccess) override;
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override;
  void OnBeforeClose(CefRefPtr<CefBrowser> browser) override;

  // CefLoadHandler
  void OnLoadStart(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, TransitionType transitionType) override;
  void OnLoadEnd(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, int httpStatusCode) override;
  void OnLoadError(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, ErrorCode errorCode,
                   const CefString& errorText, const CefString& failedUrl) override;

  // CefRequestHandler
  bool OnBeforeBrowse(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame, CefRefPtr<CefRequest> request,
                      bool userGesture, bool isRedirect) override;
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(CefRefPtr<CefBrowser> browser,
                                                                 CefRefPtr<CefFrame> frame,
                                                                 CefRefPtr<CefRequest> request, bool isNavigation,
                                                                 bool isDownload, const CefString& requestInitiator,
                                                                 bool& disableDefaultHandling) override;

  // CefResourceRequestHandler
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser> browser, CefRefPtr<CefFrame> frame,
                                                   CefRefPtr<CefRequest> request) override;

 private:
  // Runs the scripts kept for the frame's document, unless a load is still awaited.
  void RunPendingScripts(CefRefPtr<CefFrame> frame);
  void AwaitLocked(const std::string& url);
  void EndWaitLocked();

  // URLs asked for while one is awaited that are still told apart, so that the failure of one that a later one
  // aborted does not end the wait.
  static constexpr size_t kAskedLoadLimit = 64;

  const std::shared_ptr<WebLayerShared> layer_;
  const std::string name_;

  std::mutex stateLock_;
  std::shared_ptr<const WebFileMap> files_;
  std::string pendingUrl_;
  CefRefPtr<CefBrowser> browser_;
  bool loaded_ = false;          // scripts run at once
  bool documentLoaded_ = false;  // the main frame's document has finished loading, whatever load is awaited
  bool closing_ = false;
  // Set with closing_; read without the lock by the inbox, so that a page event is pushed with no other lock held.
  const std::shared_ptr<std::atomic<bool>> open_ = std::make_shared<std::atomic<bool>>(true);
  bool gone_ = false;  // see BrowserGone
  // The URL of the last load asked for, until its document starts loading or the load fails: load ends before it
  // are an older document's, which the scripts waiting for the new one must not go to.
  std::string awaitedUrl_;
  // The loads asked for while waiting that have not failed: each URL as the frame was given it, and how many.
  struct AskedLoad {
    std::string url;
    size_t count;
  };
  std::vector<AskedLoad> askedLoads_;
  // The awaited load has begun: any main-frame document of the origin that starts loading now comes after it.
  bool awaitedBegun_ = false;
  std::vector<std::string> pendingScripts_;
  size_t pendingBytes_ = 0;
  bool pendingDropLogged_ = false;

  std::mutex frameLock_;
  int frameWidth_ = 0;
  int frameHeight_ = 0;
  std::vector<uint8_t> bgra_;
  uint64_t frameSerial_ = 0;

  IMPLEMENT_REFCOUNTING(View);
};

// Status 404 "Not Found", text/plain, body "Not found".
CefRefPtr<CefResourceHandler> NotFoundHandler();

}  // namespace qor::client
