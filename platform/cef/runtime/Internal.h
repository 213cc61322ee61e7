#pragma once
// Objects shared by the runtime's source files.

#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "include/cef_app.h"
#include "include/cef_browser.h"
#include "include/cef_client.h"
#include "include/cef_v8.h"
#include "platform/cef/runtime/cef_runtime.h"

namespace cef_runtime {

class BrowserImpl;
class FrameImpl;
class V8ContextImpl;

enum class Thread { Ui, Io, Renderer };

// Queues the task on the thread; dropped when the runtime is not running.
void Post(Thread thread, std::function<void()> task);
CefRefPtr<CefRenderProcessHandler> RenderHandler();

class FrameImpl : public CefFrame {
 public:
  FrameImpl(BrowserImpl* browser, std::string id, bool main) : browser_(browser), id_(std::move(id)), main_(main) {}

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
  CefRefPtr<CefV8Context> GetV8Context() override;
  void SendProcessMessage(CefProcessId targetProcess, CefRefPtr<CefProcessMessage> message) override;

  // Guarded by the browser's mutex.
  BrowserImpl* const browser_;
  const std::string id_;
  const bool main_;
  std::string url_;
  int navigation_ = 0;
  int document_ = 0;
  CefRefPtr<V8ContextImpl> context_;
  std::vector<ScriptRun> evals_;
  std::vector<ScriptRun> scripts_;

  IMPLEMENT_REFCOUNTING(FrameImpl);
};

class BrowserImpl : public CefBrowser, public CefBrowserHost {
 public:
  BrowserImpl(int id, CefRefPtr<CefClient> client, const CefWindowInfo& info, const CefBrowserSettings& settings,
              const std::string& url);

  // CefBrowser
  bool IsValid() override;
  CefRefPtr<CefBrowserHost> GetHost() override { return this; }
  bool CanGoBack() override { return false; }
  void GoBack() override {}
  void Reload() override;
  void StopLoad() override {}
  int GetIdentifier() override { return id_; }
  bool IsSame(CefRefPtr<CefBrowser> that) override { return that.get() == static_cast<CefBrowser*>(this); }
  bool IsPopup() override { return false; }
  bool IsLoading() override { return false; }
  CefRefPtr<CefFrame> GetMainFrame() override { return main_; }
  CefRefPtr<CefFrame> GetFocusedFrame() override { return main_; }
  size_t GetFrameCount() override;

  // CefBrowserHost
  CefRefPtr<CefBrowser> GetBrowser() override { return this; }
  void CloseBrowser(bool forceClose) override;
  bool TryCloseBrowser() override;
  void SetFocus(bool focus) override;
  CefRefPtr<CefClient> GetClient() override;
  void WasResized() override;
  void WasHidden(bool hidden) override;
  void Invalidate(PaintElementType type) override;
  void SendKeyEvent(const CefKeyEvent& event) override;
  void SendMouseClickEvent(const CefMouseEvent& event, MouseButtonType type, bool mouseUp, int clickCount) override;
  void SendMouseMoveEvent(const CefMouseEvent& event, bool mouseLeave) override;
  void SendMouseWheelEvent(const CefMouseEvent& event, int deltaX, int deltaY) override;
  int GetWindowlessFrameRate() override { return frameRate_; }

  // Runtime side, each on the thread its name says.
  void CreatedOnUi();
  void NavigateOnUi(CefRefPtr<FrameImpl> frame, std::string url, bool userGesture);
  void CommitOnUi(CefRefPtr<FrameImpl> frame, int navigation, std::string url, Response response);
  void ContextOnRenderer(CefRefPtr<FrameImpl> frame, int document, int status);
  void LoadEndOnUi(CefRefPtr<FrameImpl> frame, int document, int status);
  void PaintOnUi();
  void CloseOnUi(bool force);
  Response FetchOnIo(CefRefPtr<FrameImpl> frame, const std::string& url, bool navigation);
  bool PopupOnUi(const std::string& url);
  CefRefPtr<FrameImpl> FindFrame(const std::string& id);
  CefRefPtr<FrameImpl> AddFrame();
  BrowserState State();
  bool Closing();
  // Breaks the browser-frame reference cycle at shutdown.
  void Detach();

  std::mutex mutex_;
  const int id_;
  const bool windowless_;
  const cef_runtime_style_t runtimeStyle_;
  const int frameRate_;
  const std::string initialUrl_;
  CefRefPtr<CefClient> client_;
  CefRefPtr<FrameImpl> main_;
  std::vector<CefRefPtr<FrameImpl>> subFrames_;
  bool created_ = false;
  bool closeRequested_ = false;
  bool closed_ = false;
  bool closeForced_ = false;
  int closeRequests_ = 0;
  bool hidden_ = false;
  bool focused_ = false;
  int resizes_ = 0;
  int paints_ = 0;
  int popups_ = 0;
  int nextFrame_ = 1;
  std::vector<std::string> cancelled_;
  std::vector<InputEvent> input_;

  IMPLEMENT_REFCOUNTING(BrowserImpl);
};

class V8ContextImpl : public CefV8Context {
 public:
  V8ContextImpl(CefRefPtr<BrowserImpl> browser, CefRefPtr<FrameImpl> frame);
  bool IsValid() override { return true; }
  CefRefPtr<CefBrowser> GetBrowser() override { return browser_.get(); }
  CefRefPtr<CefFrame> GetFrame() override;
  CefRefPtr<CefV8Value> GetGlobal() override { return global_; }
  bool Enter() override;
  bool Exit() override;
  bool IsSame(CefRefPtr<CefV8Context> that) override { return that.get() == this; }
  bool Eval(const CefString& code, const CefString& scriptUrl, int startLine, CefRefPtr<CefV8Value>& retval,
            CefRefPtr<CefV8Exception>& exception) override;

  // The global's properties with their attributes.
  std::map<std::string, cef_v8_propertyattribute_t> Globals();

  const CefRefPtr<BrowserImpl> browser_;
  const CefRefPtr<FrameImpl> frame_;
  const CefRefPtr<CefV8Value> global_;
  bool frameGone_ = false;  // renderer thread only

  IMPLEMENT_REFCOUNTING(V8ContextImpl);
};

// The properties of a V8 object value, with their attributes.
std::map<std::string, cef_v8_propertyattribute_t> ObjectProperties(CefRefPtr<CefV8Value> object);
CefRefPtr<CefV8Value> CreateObjectValue();

}  // namespace cef_runtime
