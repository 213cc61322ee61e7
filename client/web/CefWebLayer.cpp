#include "client/web/CefWebLayer.h"

#include <filesystem>
#include <mutex>
#include <vector>

#include "client/web/BrowserApp.h"
#include "client/web/BrowserPlatform.h"
#include "client/web/DispatchScript.h"
#include "client/web/InputForwarding.h"
#include "client/web/PageOrigin.h"
#include "client/web/View.h"
#include "client/web/WebLayerShared.h"
#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "shared/Log.h"
#include "shared/PathText.h"

namespace qor::client {

struct CefWebLayer::Impl {
  std::wstring cefDir;
  bool started = false;
  bool startFailed = false;
  std::recursive_mutex viewsLock;
  std::vector<CefRefPtr<View>> views;
  // Size and inbox, shared with the pages so that they outlive the layer.
  std::shared_ptr<WebLayerShared> shared = std::make_shared<WebLayerShared>();
  MouseMemory mouse;

  // The caller holds viewsLock. A plain pointer, so that the page's reference count still tells whether the
  // framework holds it.
  View* FindView(const std::string& page) {
    for (auto& view : views) {
      if (view->Name() == page) return view.get();
    }
    return nullptr;
  }

  // Visible and focused, with a browser there or coming; the caller holds viewsLock.
  static bool TakesInput(const CefRefPtr<View>& view) { return view->visible && view->focused && !view->BrowserGone(); }

  static void CreateViewBrowser(CefRefPtr<View> view, const std::string& url) {
    view->ExpectBrowser();
    view->CreateViewBrowser(url);
  }
};

CefWebLayer::CefWebLayer(std::wstring cefDir) : impl_(std::make_unique<Impl>()) { impl_->cefDir = std::move(cefDir); }

CefWebLayer::~CefWebLayer() {
  CloseAll();
  impl_->shared->layerAlive = false;
}

bool CefWebLayer::EnsureBrowserStarted() {
  Impl& d = *impl_;
  if (d.started || d.startFailed) return d.started;
  namespace fs = std::filesystem;
  const fs::path dir(d.cefDir);
  const fs::path library = dir / L"libcef.dll";
  LibraryLoad load = LoadFrameworkLibrary(library);
  if (!load.ok) {
    LogFormat("[web] can't load {} (error {})", NarrowPathText(library), load.error);
    d.startFailed = true;
    return false;
  }
  CefSettings settings;
  settings.no_sandbox = 1;
  CefString(&settings.browser_subprocess_path) = (dir / L"qor_cef.exe").wstring();
  settings.multi_threaded_message_loop = 1;
  settings.windowless_rendering_enabled = 1;
  CefString(&settings.resources_dir_path) = d.cefDir;
  CefString(&settings.locales_dir_path) = (dir / L"locales").wstring();
  CefString(&settings.log_file) = (fs::path(ParentFolder(d.cefDir)) / L"qor_cef.log").wstring();
  settings.log_severity = LOGSEVERITY_WARNING;
  std::optional<std::wstring> localAppData = ReadLocalAppData();
  fs::path cacheRoot = localAppData ? fs::path(*localAppData) / L"qor" / L"cef" : fs::path(L"qor") / L"cef";
  CefString(&settings.root_cache_path) = cacheRoot.wstring();

  CefRefPtr<BrowserApp> app = new BrowserApp();
  if (!CefInitialize(ProcessMainArgs(), settings, app, nullptr)) {
    LogFormat("[web] Chromium failed to start (code {})", CefGetExitCode());
    d.startFailed = true;
    return false;
  }
  Log("[web] Chromium started");
  d.started = true;
  return true;
}

void CefWebLayer::Open(const std::string& page, std::shared_ptr<const WebFileMap> files, const std::string& path) {
  std::lock_guard lock(impl_->viewsLock);
  if (!EnsureBrowserStarted()) return;
  const std::string url = PageUrl(page, path);
  if (View* found = impl_->FindView(page)) {
    const bool gone = found->BrowserGone();
    CefRefPtr<View> view(found);
    view->SetFiles(std::move(files));
    view->visible = true;
    if (gone) {
      impl_->CreateViewBrowser(view, url);
      return;
    }
    if (auto host = view->GetViewHost()) host->WasHidden(false);
    view->LoadViewUrl(url);
    return;
  }
  CefRefPtr<View> view = new View(impl_->shared, page, std::move(files));
  impl_->views.push_back(view);
  impl_->CreateViewBrowser(view, url);
}

void CefWebLayer::Close(const std::string& page) {
  std::lock_guard lock(impl_->viewsLock);
  auto& views = impl_->views;
  for (auto it = views.begin(); it != views.end(); ++it) {
    if ((*it)->Name() != page) continue;
    (*it)->CloseViewBrowser();
    views.erase(it);
    return;
  }
}

void CefWebLayer::CloseAll() {
  std::lock_guard lock(impl_->viewsLock);
  for (auto& view : impl_->views) view->CloseViewBrowser();
  impl_->views.clear();
}

void CefWebLayer::Show(const std::string& page, bool visible) {
  std::lock_guard lock(impl_->viewsLock);
  if (View* view = impl_->FindView(page)) {
    view->visible = visible;
    if (auto host = view->GetViewHost()) host->WasHidden(!visible);
  }
}

void CefWebLayer::Focus(const std::string& page, bool focused) {
  std::lock_guard lock(impl_->viewsLock);
  if (View* view = impl_->FindView(page)) {
    view->focused = focused;
    if (auto host = view->GetViewHost()) host->SetFocus(focused);
  }
}

bool CefWebLayer::HasFocusedPage() {
  std::lock_guard lock(impl_->viewsLock);
  for (auto& view : impl_->views) {
    if (Impl::TakesInput(view)) return true;
  }
  return false;
}

void CefWebLayer::Emit(const std::string& page, const std::string& event, const std::string& json) {
  std::lock_guard lock(impl_->viewsLock);
  View* view = impl_->FindView(page);
  if (!view) return;
  view->ExecuteOrQueueScript(BuildDispatchScript(event, json));
}

std::vector<WebMessage> CefWebLayer::TakeMessages() { return impl_->shared->Take(); }

void CefWebLayer::ForEachVisibleFrame(const FrameCallback& callback) {
  std::lock_guard lock(impl_->viewsLock);
  for (auto& view : impl_->views) {
    if (!view->visible) continue;
    view->UseFrame([&](int width, int height, const uint8_t* bgra, uint64_t serial) {
      callback(view->Name(), width, height, bgra, serial);
    });
  }
}

void CefWebLayer::ForwardMouse(int x, int y, bool left, bool right, bool middle, float wheel) {
  std::lock_guard lock(impl_->viewsLock);
  CefRefPtr<CefBrowserHost> host;
  for (auto& view : impl_->views) {
    if (!Impl::TakesInput(view)) continue;
    host = view->GetViewHost();
    if (host) break;
  }
  if (!host) return;
  for (const MouseCommand& command : PlanMouse(impl_->mouse, x, y, left, right, middle, wheel)) {
    switch (command.kind) {
      case MouseCommand::Move:
        host->SendMouseMoveEvent(command.event, false);
        break;
      case MouseCommand::Click:
        host->SendMouseClickEvent(command.event, command.button, command.mouseUp, 1);
        break;
      case MouseCommand::Wheel:
        host->SendMouseWheelEvent(command.event, 0, command.deltaY);
        break;
    }
  }
}

void CefWebLayer::ForwardKeyMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) {
  std::lock_guard lock(impl_->viewsLock);
  for (auto& view : impl_->views) {
    if (!Impl::TakesInput(view)) continue;
    CefRefPtr<CefBrowserHost> host = view->GetViewHost();
    if (!host) return;
    if (auto event = BuildKeyEvent(message, wParam, lParam, HeldKeyModifiers())) host->SendKeyEvent(*event);
    return;
  }
}

void CefWebLayer::ResizePages(int width, int height) {
  if (width <= 0 || height <= 0) return;
  int oldWidth = impl_->shared->width.exchange(width);
  int oldHeight = impl_->shared->height.exchange(height);
  if (oldWidth == width && oldHeight == height) return;
  std::lock_guard lock(impl_->viewsLock);
  for (auto& view : impl_->views) {
    if (auto host = view->GetViewHost()) host->WasResized();
  }
}

}  // namespace qor::client
