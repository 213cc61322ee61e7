// The runtime's process-wide state: its threads, start and stop, sub-process start and browser creation.

#include <atomic>
#include <future>
#include <memory>

#include "include/cef_app.h"
#include "platform/cef/chromium/ChromiumRuntime.h"
#include "platform/cef/runtime/Internal.h"
#include "platform/cef/runtime/TaskThread.h"

#ifdef _WIN32
#include <shellapi.h>
#endif

namespace cef_runtime {
namespace {

struct State {
  std::mutex mutex;
  std::condition_variable idle;
  int pending = 0;
  bool running = false;
  int exitCode = 0;
  std::optional<int> failNext;
  bool refuse = false;
  CefSettings settings;
  CefRefPtr<CefApp> app;
  std::map<std::string, std::vector<std::string>> switches;
  std::function<int(const CefMainArgs&)> subprocess;
  bool rendererStarted = false;
  CefRefPtr<CefRenderProcessHandler> renderHandler;
  std::vector<CefRefPtr<BrowserImpl>> browsers;
  int nextId = 1;
  std::unique_ptr<TaskThread> ui, io, renderer;
  bool chromium = false;  // the Chromium runtime took the process-level calls
};

// Never destroyed: the framework is never shut down by the product, and its threads may outlive main.
State& S() {
  static State* state = new State();
  return *state;
}

void TaskDone() {
  std::lock_guard lock(S().mutex);
  if (--S().pending == 0) S().idle.notify_all();
}

thread_local const char* tProcessType = nullptr;

std::string ProcessTypeOf(const CefMainArgs& args) {
  if (tProcessType) return tProcessType;
  std::vector<std::string> argv;
#ifdef _WIN32
  (void)args;
  int count = 0;
  if (LPWSTR* list = CommandLineToArgvW(GetCommandLineW(), &count)) {
    for (int i = 0; i < count; ++i) argv.push_back(CefString(list[i]).ToString());
    LocalFree(list);
  }
#else
  for (int i = 0; i < args.argc; ++i) argv.emplace_back(args.argv[i] ? args.argv[i] : "");
#endif
  for (size_t i = 1; i < argv.size(); ++i) {
    if (argv[i].rfind("--type=", 0) == 0) return argv[i].substr(7);
  }
  return {};
}

std::vector<std::string> RecordCommandLine(CefRefPtr<CefApp> app, const std::string& type) {
  CefRefPtr<CefCommandLine> line = CefCommandLine::CreateCommandLine();
  if (app) app->OnBeforeCommandLineProcessing(type, line);
  std::vector<CefString> argv;
  line->GetArgv(argv);
  std::vector<std::string> out;
  for (auto& a : argv) out.push_back(a.ToString());
  return out;
}

void StartRenderer() {
  std::function<int(const CefMainArgs&)> entry;
  std::string program;
  {
    std::lock_guard lock(S().mutex);
    entry = S().subprocess;
    program = CefString(&S().settings.browser_subprocess_path).ToString();
  }
  if (!entry) return;
  std::string typeSwitch = "--type=renderer";
  std::vector<char*> argv{program.data(), typeSwitch.data(), nullptr};
#ifdef _WIN32
  CefMainArgs args(GetModuleHandleW(nullptr));
  (void)argv;
#else
  CefMainArgs args(2, argv.data());
#endif
  tProcessType = "renderer";
  entry(args);
  tProcessType = nullptr;
}

CefRefPtr<BrowserImpl> Find(int id) {
  std::lock_guard lock(S().mutex);
  for (auto& b : S().browsers) {
    if (b->id_ == id) return b;
  }
  return nullptr;
}

// Runs the function on the thread and waits for it; never called from the runtime's own threads.
template <typename F>
auto RunOn(Thread thread, F f) -> decltype(f()) {
  using R = decltype(f());
  auto promise = std::make_shared<std::promise<R>>();
  auto future = promise->get_future();
  Post(thread, [promise, f]() mutable {
    if constexpr (std::is_void_v<R>) {
      f();
      promise->set_value();
    } else {
      promise->set_value(f());
    }
  });
  if (future.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
    if constexpr (std::is_void_v<R>) {
      return;
    } else {
      return R{};
    }
  }
  return future.get();
}

}  // namespace

void Post(Thread thread, std::function<void()> task) {
  std::lock_guard lock(S().mutex);
  if (!S().running) return;
  TaskThread* target = thread == Thread::Ui ? S().ui.get() : thread == Thread::Io ? S().io.get() : S().renderer.get();
  ++S().pending;
  target->Post(std::move(task));
}

CefRefPtr<CefRenderProcessHandler> RenderHandler() {
  std::lock_guard lock(S().mutex);
  return S().renderHandler;
}

bool WaitForIdle(std::chrono::milliseconds timeout) {
  std::unique_lock lock(S().mutex);
  return S().idle.wait_for(lock, timeout, [] { return S().pending == 0; });
}

std::function<void()> HoldThread(RuntimeThread thread) {
  // Released by the call, or at the latest when the last copy of the returned function goes.
  struct Hold {
    std::promise<void> release;
    std::once_flag once;
    void Release() {
      std::call_once(once, [this] { release.set_value(); });
    }
    ~Hold() { Release(); }
  };
  auto hold = std::make_shared<Hold>();
  auto entered = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = hold->release.get_future().share();
  auto enteredFuture = entered->get_future();
  Post(static_cast<Thread>(thread), [entered, released] {
    entered->set_value();
    released.wait();
  });
  enteredFuture.wait_for(std::chrono::seconds(10));
  return [hold] { hold->Release(); };
}

void Flush(RuntimeThread thread) {
  RunOn(static_cast<Thread>(thread), [] {});
}

void FailNextInitialize(int exitCode) {
  std::lock_guard lock(S().mutex);
  S().failNext = exitCode;
}

void RefuseBrowserCreation(bool refuse) {
  std::lock_guard lock(S().mutex);
  S().refuse = refuse;
}

void SetSubprocessProgram(std::function<int(const CefMainArgs&)> entry) {
  std::lock_guard lock(S().mutex);
  S().subprocess = std::move(entry);
}

bool IsInitialized() {
  std::lock_guard lock(S().mutex);
  return S().running;
}

CefSettings InitializeSettings() {
  std::lock_guard lock(S().mutex);
  return S().settings;
}

std::vector<std::string> CommandLineSwitches(const std::string& processType) {
  std::lock_guard lock(S().mutex);
  auto it = S().switches.find(processType);
  return it == S().switches.end() ? std::vector<std::string>{} : it->second;
}

std::vector<int> Browsers() {
  std::lock_guard lock(S().mutex);
  std::vector<int> ids;
  for (auto& b : S().browsers) ids.push_back(b->id_);
  return ids;
}

std::optional<BrowserState> GetBrowser(int id) {
  auto b = Find(id);
  if (!b) return std::nullopt;
  return b->State();
}

CefRefPtr<CefClient> GetClient(int id) {
  auto b = Find(id);
  return b ? b->GetClient() : nullptr;
}

CefRefPtr<CefBrowser> GetBrowserObject(int id) { return Find(id).get(); }

Response Fetch(int browser, const std::string& url, const std::string& frame) {
  auto b = Find(browser);
  if (!b) return {};
  auto f = b->FindFrame(frame);
  if (!f) return {};
  return RunOn(Thread::Io, [b, f, url] { return b->FetchOnIo(f, url, false); });
}

void Navigate(int browser, const std::string& url, const std::string& frame) {
  auto b = Find(browser);
  if (!b) return;
  if (auto f = b->FindFrame(frame)) Post(Thread::Ui, [b, f, url] { b->NavigateOnUi(f, url, true); });
}

std::string AddSubFrame(int browser, const std::string& url) {
  auto b = Find(browser);
  if (!b) return {};
  auto f = b->AddFrame();
  Post(Thread::Ui, [b, f, url] { b->NavigateOnUi(f, url, false); });
  return f->id_;
}

bool RequestPopup(int browser, const std::string& url) {
  auto b = Find(browser);
  if (!b) return false;
  return RunOn(Thread::Ui, [b, url] { return b->PopupOnUi(url); });
}

void Invalidate(int browser) {
  if (auto b = Find(browser)) b->Invalidate(PET_VIEW);
}

CallResult CallPageFunction(int browser, const std::string& frame, const std::string& name,
                            const std::vector<std::optional<std::string>>& arguments, CallContext context) {
  auto b = Find(browser);
  if (!b) return {};
  auto f = b->FindFrame(frame);
  if (!f) return {};
  return RunOn(Thread::Renderer, [b, f, name, arguments, context] {
    CallResult result;
    CefRefPtr<V8ContextImpl> ctx;
    {
      std::lock_guard lock(b->mutex_);
      ctx = f->context_;
    }
    if (!ctx) return result;
    CefRefPtr<CefV8Value> fn = ctx->GetGlobal()->GetValue(name);
    if (!fn || !fn->IsFunction()) return result;
    result.called = true;
    CefV8ValueList args;
    for (auto& a : arguments) args.push_back(a ? CefV8Value::CreateString(*a) : CefV8Value::CreateUndefined());
    if (context == CallContext::None) {
      fn->ExecuteFunction(ctx->GetGlobal(), args);
    } else {
      ctx->frameGone_ = context == CallContext::FrameGone;
      fn->ExecuteFunctionWithContext(ctx.get(), ctx->GetGlobal(), args);
      ctx->frameGone_ = false;
    }
    if (fn->HasException()) {
      result.threw = true;
      result.exception = fn->GetException()->GetMessage().ToString();
      fn->ClearException();
    }
    return result;
  });
}

void SendFromFrame(int browser, const std::string& frame, const std::string& name,
                   const std::vector<std::string>& arguments) {
  auto b = Find(browser);
  if (!b) return;
  auto f = b->FindFrame(frame);
  if (!f) return;
  RunOn(Thread::Renderer, [f, name, arguments] {
    CefRefPtr<CefProcessMessage> message = CefProcessMessage::Create(name);
    for (size_t i = 0; i < arguments.size(); ++i) message->GetArgumentList()->SetString(i, arguments[i]);
    f->SendProcessMessage(PID_BROWSER, message);
  });
}

}  // namespace cef_runtime

using namespace cef_runtime;

int CefExecuteProcess(const CefMainArgs& args, CefRefPtr<CefApp> application, void*) {
  std::string type = ProcessTypeOf(args);
  if (type.empty()) return -1;
  auto switches = RecordCommandLine(application, type);
  CefRefPtr<CefRenderProcessHandler> handler;
  if (type == "renderer" && application) handler = application->GetRenderProcessHandler();
  {
    std::lock_guard lock(S().mutex);
    S().switches[type] = std::move(switches);
    if (type == "renderer") S().renderHandler = handler;
  }
  if (handler) handler->OnWebKitInitialized();
  return 0;
}

bool CefInitialize(const CefMainArgs&, const CefSettings& settings, CefRefPtr<CefApp> application, void*) {
  if (cef_chromium::Selected()) {
    bool started = cef_chromium::Initialize(settings, application);
    std::lock_guard lock(S().mutex);
    S().chromium = true;
    return started;
  }
  {
    std::lock_guard lock(S().mutex);
    if (S().running) return false;
    if (S().failNext) {
      S().exitCode = *S().failNext;
      S().failNext.reset();
      return false;
    }
  }
  auto switches = RecordCommandLine(application, "");
  std::lock_guard lock(S().mutex);
  S().settings = settings;
  S().app = application;
  S().switches[""] = std::move(switches);
  S().exitCode = 0;
  S().ui = std::make_unique<TaskThread>(TaskDone);
  S().io = std::make_unique<TaskThread>(TaskDone);
  S().renderer = std::make_unique<TaskThread>(TaskDone);
  S().running = true;
  return true;
}

int CefGetExitCode() {
  std::lock_guard lock(S().mutex);
  if (S().chromium) return cef_chromium::ExitCode();
  return S().exitCode;
}

void CefShutdown() {
  WaitForIdle();
  std::unique_ptr<TaskThread> ui, io, renderer;
  std::vector<CefRefPtr<BrowserImpl>> browsers;
  CefRefPtr<CefApp> app;
  CefRefPtr<CefRenderProcessHandler> handler;
  {
    std::lock_guard lock(S().mutex);
    S().running = false;
    ui = std::move(S().ui);
    io = std::move(S().io);
    renderer = std::move(S().renderer);
    browsers.swap(S().browsers);
    app = std::move(S().app);
    handler = std::move(S().renderHandler);
    S().rendererStarted = false;
    S().switches.clear();
    S().nextId = 1;
  }
  ui.reset();
  io.reset();
  renderer.reset();
  for (auto& b : browsers) b->Detach();
}

bool CefBrowserHost::CreateBrowser(const CefWindowInfo& windowInfo, CefRefPtr<CefClient> client, const CefString& url,
                                   const CefBrowserSettings& settings, CefRefPtr<CefDictionaryValue> extraInfo,
                                   CefRefPtr<CefRequestContext>) {
  {
    std::lock_guard lock(S().mutex);
    if (S().chromium) return cef_chromium::CreateBrowser(windowInfo, client, url, settings);
  }
  CefRefPtr<BrowserImpl> browser;
  bool startRenderer = false;
  {
    std::lock_guard lock(S().mutex);
    if (!S().running || S().refuse || !client) return false;
    browser = new BrowserImpl(S().nextId++, client, windowInfo, settings, url.ToString());
    S().browsers.push_back(browser);
    startRenderer = !S().rendererStarted;
    S().rendererStarted = true;
  }
  if (startRenderer) Post(Thread::Renderer, StartRenderer);
  Post(Thread::Ui, [browser, extraInfo] {
    browser->CreatedOnUi();
    Post(Thread::Renderer, [browser, extraInfo] {
      if (auto handler = RenderHandler()) handler->OnBrowserCreated(browser.get(), extraInfo);
    });
  });
  return true;
}

CefRefPtr<CefRequestContext> CefRequestContext::GetGlobalContext() { return nullptr; }
