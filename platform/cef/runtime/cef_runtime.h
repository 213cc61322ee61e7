#pragma once
// Driver and inspection calls of the in-process runtime that stands in for the framework. Product code never
// includes this header; tests and the stand-in's own start-up use it. The runtime renders no HTML and runs no
// JavaScript: a page's document is the file that its resource request returned, its paint frames are a
// synthetic image of the page size, and what a page's scripts would do is played by the calls below.

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "include/cef_app.h"
#include "include/cef_client.h"

namespace cef_runtime {

// Waits until no task is queued or running on the UI, IO and render threads.
bool WaitForIdle(std::chrono::milliseconds timeout = std::chrono::seconds(10));

enum class RuntimeThread { Ui, Io, Renderer };
// Blocks the thread (once it has run what was queued before) until the returned function is called or its
// last copy is gone, so that a test can act while the framework has not got to a callback yet.
std::function<void()> HoldThread(RuntimeThread thread);
// Returns once the thread has run every task queued on it before the call.
void Flush(RuntimeThread thread);

// The next CefInitialize fails and CefGetExitCode gives `exitCode`.
void FailNextInitialize(int exitCode);
// While set, CefBrowserHost::CreateBrowser refuses.
void RefuseBrowserCreation(bool refuse);
// The program that the runtime starts, in this process, as its render side (the settings' sub-process path
// names it in the real framework). Without one, pages get no render-process handler.
void SetSubprocessProgram(std::function<int(const CefMainArgs&)> entry);

bool IsInitialized();
// The settings CefInitialize was given.
CefSettings InitializeSettings();
// The switches each process type's command line ends up with ("" is the browser process), as "--name[=value]".
std::vector<std::string> CommandLineSwitches(const std::string& processType);

struct InputEvent {
  enum Kind { MouseMove, MouseClick, MouseWheel, Key } kind = MouseMove;
  int x = 0;
  int y = 0;
  uint32_t modifiers = 0;
  bool mouseLeave = false;
  cef_mouse_button_type_t button = MBT_LEFT;
  bool mouseUp = false;
  int clickCount = 0;
  int deltaX = 0;
  int deltaY = 0;
  CefKeyEvent key;
};

struct ScriptRun {
  std::string code;
  std::string url;
  int line = 0;
  int document = 0;  // the frame's document count when it ran
};

struct FrameState {
  std::string id;
  bool main = false;
  std::string url;
  int document = 0;  // documents committed so far
  bool hasContext = false;
  std::map<std::string, cef_v8_propertyattribute_t> globals;  // set through CefV8Value::SetValue
  std::vector<ScriptRun> evals;                               // CefV8Context::Eval of the render side
  std::vector<ScriptRun> scripts;                             // CefFrame::ExecuteJavaScript
};

struct BrowserState {
  int id = 0;
  bool created = false;  // OnAfterCreated has run
  bool closed = false;   // OnBeforeClose has run
  bool closeForced = false;
  int closeRequests = 0;
  bool hidden = false;
  bool focused = false;
  int resizes = 0;
  int paints = 0;
  bool windowless = false;
  cef_runtime_style_t runtimeStyle = CEF_RUNTIME_STYLE_DEFAULT;
  int frameRate = 0;
  std::string initialUrl;
  std::vector<std::string> cancelledNavigations;
  int popupsCreated = 0;
  std::vector<InputEvent> input;
  std::vector<FrameState> frames;  // the main frame first
};

std::vector<int> Browsers();
std::optional<BrowserState> GetBrowser(int id);
// The browser's client while the browser is open (null after OnBeforeClose).
CefRefPtr<CefClient> GetClient(int id);
CefRefPtr<CefBrowser> GetBrowserObject(int id);

struct Response {
  bool byPage = false;  // false: no handler took it; the runtime reaches no network
  int status = 0;
  std::string statusText;
  std::string mimeType;
  std::multimap<std::string, std::string> headers;
  std::string body;
};

// A resource request of the page, from its main frame or from the named sub-frame.
Response Fetch(int browser, const std::string& url, const std::string& frame = "");
// A navigation that the page starts itself (a link or location change), in its main frame or a sub-frame.
void Navigate(int browser, const std::string& url, const std::string& frame = "");
// A new sub-frame (an iframe) that loads `url`; returns its id.
std::string AddSubFrame(int browser, const std::string& url);
// A window.open of the page: true when the runtime made a pop-up browser.
bool RequestPopup(int browser, const std::string& url);
// Paints the page again (as a change of its content would).
void Invalidate(int browser);

enum class CallContext {
  Current,    // the frame's context is the current one
  FrameGone,  // the context's frame has gone (GetFrame gives null)
  None,       // no context is current
};
struct CallResult {
  bool called = false;  // the global held a function
  bool threw = false;
  std::string exception;
};
// A page script calling a function of its window with string arguments (nullopt: undefined).
CallResult CallPageFunction(int browser, const std::string& frame, const std::string& name,
                            const std::vector<std::optional<std::string>>& arguments,
                            CallContext context = CallContext::Current);
// A render process sending a process message from the frame to the browser, with string arguments.
void SendFromFrame(int browser, const std::string& frame, const std::string& name,
                   const std::vector<std::string>& arguments);

}  // namespace cef_runtime
