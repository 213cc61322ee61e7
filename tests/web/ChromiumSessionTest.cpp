// The Chromium-backed runtime against a DevTools endpoint that misbehaves: an endpoint that never answers the
// handshake, pings and fragmented messages, a connection that drops mid-call, and messages whose fields have
// unexpected types or are missing. None of it may crash or hang the client.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <future>

#include "include/cef_stream.h"
#include "include/wrapper/cef_stream_resource_handler.h"
#include "platform/cef/chromium/BodyServer.h"
#include "platform/cef/chromium/ChromiumRules.h"
#include "platform/cef/chromium/ChromiumRuntime.h"
#include "platform/cef/chromium/DevToolsConnection.h"
#include "platform/cef/chromium/FrameDecoder.h"
#include "platform/cef/chromium/LoopbackSocket.h"
#include "tests/support/Occurrences.h"
#include "tests/support/TempFolder.h"
#include "tests/web/FakeDevTools.h"
#include "tests/web/TestPng.h"

namespace cef_chromium {
namespace {

using Json = nlohmann::json;
using qor::test::FakeDevTools;
using namespace std::chrono_literals;

std::optional<Json> AnswerAll(const std::string& method, const Json&, const std::string&) {
  if (method == "Target.createTarget") return Json{{"targetId", "T1"}};
  if (method == "Target.attachToTarget") return Json{{"sessionId", "S1"}};
  if (method == "Slow") return std::nullopt;
  return Json::object();
}

TEST(ChromiumSession, SilentEndpointTimesOutTheHandshake) {
  FakeDevTools silent(AnswerAll, false);
  DevToolsConnection connection;
  auto endpoint = ParseDevToolsUrl(silent.Url());
  ASSERT_TRUE(endpoint);
  auto opened = std::async(std::launch::async, [&] {
    return connection.Open(
        *endpoint, [](auto&&...) {}, 200ms);
  });
  bool returned = opened.wait_for(5s) == std::future_status::ready;
  silent.Drop();  // lets a hung Open go, so that a failure here does not hang the program
  EXPECT_TRUE(returned);
  EXPECT_FALSE(opened.get());
}

TEST(ChromiumSession, PingsFragmentsAndADroppedConnection) {
  FakeDevTools fake(AnswerAll);
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> events;
  DevToolsConnection connection;
  ASSERT_TRUE(connection.Open(
      *ParseDevToolsUrl(fake.Url()),
      [&](const std::string& session, const std::string& method, const Json&) {
        std::lock_guard guard(lock);
        events.push_back(session + ":" + method);
        changed.notify_all();
      },
      2s));
  fake.Ping("are you there");
  fake.Push(Json{{"method", "Page.loadEventFired"}, {"sessionId", "S1"}, {"params", Json::object()}}.dump(), 3);
  {
    std::unique_lock guard(lock);
    ASSERT_TRUE(changed.wait_for(guard, 5s, [&] { return !events.empty(); }));
    EXPECT_EQ(events[0], "S1:Page.loadEventFired");
  }
  ASSERT_TRUE(connection.Call("Page.enable", Json::object(), "S1", 5s));
  EXPECT_EQ(fake.Pongs(), std::vector<std::string>{"are you there"});

  // An unanswered call ends when Chromium goes away, not at its timeout; later calls fail at once.
  auto pending = std::async(std::launch::async, [&] { return connection.Call("Slow", Json::object(), "", 60s); });
  while (fake.Methods().back() != "Slow") std::this_thread::sleep_for(5ms);
  fake.Drop();
  ASSERT_EQ(pending.wait_for(5s), std::future_status::ready);
  EXPECT_FALSE(pending.get());
  EXPECT_FALSE(connection.Call("Page.enable", Json::object(), "", 60s));
  EXPECT_FALSE(connection.Connected());
}

// A message over the limit is not read on: the connection ends as if Chromium had gone, whether the message came
// in one frame or in fragments that are each within the limit; one at the limit still arrives.
TEST(ChromiumSession, AMessageOverTheLimitEndsTheConnection) {
  constexpr size_t kLimit = 1000;
  const struct {
    size_t size;
    size_t pieces;
    bool delivered;
  } cases[] = {{3000, 6, false}, {1500, 1, false}, {1001, 2, false}, {kLimit, 4, true}};
  for (auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.size) + " bytes in " + std::to_string(c.pieces));
    FakeDevTools fake(AnswerAll);
    std::mutex lock;
    std::vector<std::string> logged;
    std::atomic<int> events{0};
    DevToolsConnection connection(
        [&](const std::string& line) {
          std::lock_guard guard(lock);
          logged.push_back(line);
        },
        kLimit);
    ASSERT_TRUE(connection.Open(
        *ParseDevToolsUrl(fake.Url()), [&](auto&&...) { ++events; }, 2s));
    auto pending = std::async(std::launch::async, [&] { return connection.Call("Slow", Json::object(), "", 10s); });
    while (fake.Methods().empty()) std::this_thread::sleep_for(5ms);

    Json event = {{"method", "Page.loadEventFired"}, {"params", {{"pad", ""}}}};
    size_t shell = event.dump().size();
    event["params"]["pad"] = std::string(c.size - shell, 'x');
    fake.Push(event.dump(), c.pieces);
    fake.PushEvent("", "Page.frameStoppedLoading", Json::object());

    if (c.delivered) {
      for (int i = 0; i < 500 && events < 2; ++i) std::this_thread::sleep_for(10ms);
      EXPECT_EQ(events, 2);
      EXPECT_TRUE(connection.Connected());
      fake.Drop();
      pending.wait();
      continue;
    }
    ASSERT_EQ(pending.wait_for(5s), std::future_status::ready) << "the call waits on a wedged connection";
    EXPECT_FALSE(pending.get());
    EXPECT_FALSE(connection.Connected());
    EXPECT_EQ(events, 0);
    std::lock_guard guard(lock);
    EXPECT_EQ(logged, std::vector<std::string>{"a DevTools message over 1000 bytes; connection closed"});
  }
}

// A framework client as the runtime sees one: what reaches it is noted in arrival order.
class Client : public CefClient,
               public CefLifeSpanHandler,
               public CefLoadHandler,
               public CefRenderHandler,
               public CefRequestHandler,
               public CefResourceRequestHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  CefRefPtr<CefLoadHandler> GetLoadHandler() override { return this; }
  CefRefPtr<CefRenderHandler> GetRenderHandler() override { return this; }
  CefRefPtr<CefRequestHandler> GetRequestHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser> browser) override {
    {
      std::lock_guard guard(lock_);
      browser_ = browser;
    }
    Note("created");
  }
  void OnBeforeClose(CefRefPtr<CefBrowser>) override {
    {
      std::lock_guard guard(lock_);
      browser_ = nullptr;
    }
    Note("closed");
  }
  void OnLoadError(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, ErrorCode code, const CefString& text,
                   const CefString& url) override {
    Note("error " + std::to_string(code) + " " + text.ToString() + " " + url.ToString() +
         (frame && frame->IsMain() ? " main" : " sub"));
  }
  void GetViewRect(CefRefPtr<CefBrowser>, CefRect& rect) override { rect.Set(0, 0, 40, 30); }
  void OnPaint(CefRefPtr<CefBrowser>, PaintElementType, const RectList&, const void* buffer, int width,
               int height) override {
    auto bytes = static_cast<const uint8_t*>(buffer);
    bool clear = std::all_of(bytes, bytes + static_cast<size_t>(width) * height * 4, [](uint8_t b) { return b == 0; });
    Note("paint " + std::to_string(width) + "x" + std::to_string(height) + (clear ? " clear" : ""));
  }
  bool OnBeforeBrowse(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>, CefRefPtr<CefRequest> request, bool, bool) override {
    Note("browse " + request->GetURL().ToString());
    return false;
  }
  CefRefPtr<CefResourceRequestHandler> GetResourceRequestHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                                 CefRefPtr<CefRequest>, bool, bool, const CefString&,
                                                                 bool&) override {
    return this;
  }
  CefRefPtr<CefResourceHandler> GetResourceHandler(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame>,
                                                   CefRefPtr<CefRequest> request) override {
    std::lock_guard guard(lock_);
    auto it = bodies_.find(request->GetURL().ToString());
    if (it == bodies_.end()) return nullptr;
    auto stream = CefStreamReader::CreateForData(it->second.data(), it->second.size());
    return new CefStreamResourceHandler(200, "OK", "application/x-test", {{"X-Test", "yes"}}, stream);
  }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    auto arguments = message->GetArgumentList();
    Note(message->GetName().ToString() + "(" + arguments->GetString(0).ToString() + "," +
         arguments->GetString(1).ToString() + ")" + (frame && frame->IsMain() ? " main" : " sub"));
    return true;
  }

  void Serve(const std::string& url, std::string body) {
    std::lock_guard guard(lock_);
    bodies_[url] = std::move(body);
  }
  CefRefPtr<CefBrowser> Browser() {
    std::lock_guard guard(lock_);
    return browser_;
  }
  bool WaitFor(const std::string& note) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, 10s, [&] { return std::find(notes_.begin(), notes_.end(), note) != notes_.end(); });
  }
  std::vector<std::string> Notes() {
    std::lock_guard guard(lock_);
    return notes_;
  }
  long Count(const std::string& note) {
    std::lock_guard guard(lock_);
    return std::count(notes_.begin(), notes_.end(), note);
  }
  // The runtime keeps no reference once it has let go of the client.
  bool LetGo() {
    std::lock_guard guard(lock_);
    browser_ = nullptr;
    return HasOneRef();
  }

 private:
  void Note(const std::string& note) {
    std::lock_guard guard(lock_);
    notes_.push_back(note);
    changed_.notify_all();
  }
  std::mutex lock_;
  std::condition_variable changed_;
  std::vector<std::string> notes_;
  std::map<std::string, std::string> bodies_;
  CefRefPtr<CefBrowser> browser_;
  IMPLEMENT_REFCOUNTING(Client);
};

bool Eventually(const std::function<bool()>& done, std::chrono::milliseconds timeout = 10s) {
  for (auto end = std::chrono::steady_clock::now() + timeout; std::chrono::steady_clock::now() < end;) {
    if (done()) return true;
    std::this_thread::sleep_for(10ms);
  }
  return done();
}

// One runtime per process, as in the product; each browser gets the next target and session. The endpoint
// takes a new connection after a dropped one, as a Chromium started again would.
class ChromiumRuntimeSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static auto* fake = new FakeDevTools([](const std::string& method, const Json& params, const std::string&) {
      if (Silenced(method)) return std::optional<Json>();
      Json result = Json::object();
      if (method == "Target.createTarget") result["targetId"] = "T" + std::to_string(++made);
      if (method == "Target.attachToTarget") result["sessionId"] = "S" + std::to_string(made);
      if (method == "Page.navigate") {
        const std::string url = params.value("url", "");
        const std::string error = url.substr(url.rfind('/') + 1);
        if (error.rfind("net::", 0) == 0) result["errorText"] = error;
      }
      return std::optional<Json>(result);
    });
    fake_ = fake;
    static qor::test::TempFolder temp;
    log_ = temp.path() / "qor_cef.log";
    CefSettings settings;
    CefString(&settings.log_file) = log_.string();
    settings.log_severity = LOGSEVERITY_WARNING;
    setenv(kEndpointVariable, fake->Url().c_str(), 1);
    started_ = Initialize(settings, nullptr);
  }
  void SetUp() override {
    ASSERT_TRUE(started_);
    logStart_ = Log().size();
  }
  // The browsers of the test are closed, as the layer closes its pages; a client keeps its browser till then.
  void TearDown() override {
    for (auto& client : opened_) {
      if (CefRefPtr<CefBrowser> browser = client->Browser()) {
        browser->GetHost()->CloseBrowser(true);
        EXPECT_TRUE(client->WaitFor("closed"));
      }
    }
    SetTimeouts(Timeouts());
    SetPngDecode({});
    Silence("");
    setenv(kEndpointVariable, fake_->Url().c_str(), 1);
  }

  // A browser for the URL once the client has it and its first load went out, with its target number.
  int Open(CefRefPtr<Client> client, const std::string& url) {
    opened_.push_back(client);
    if (!started_ || !CreateBrowser(CefWindowInfo(), client, url, CefBrowserSettings()) ||
        !client->WaitFor("created") || !Eventually([&] {
          return fake_->LastParams("Page.navigate") == Json{{"url", url}};
        })) {
      return 0;
    }
    return made;
  }
  static long Sent(const std::string& method) {
    auto methods = fake_->Methods();
    return std::count(methods.begin(), methods.end(), method);
  }
  // True once more than `before` commands of that method were sent.
  bool WaitForCommand(const std::string& method, long before, std::chrono::milliseconds timeout = 10s) {
    return Eventually([&] { return Sent(method) > before; }, timeout);
  }
  // The command of that method is left unanswered.
  static void Silence(const std::string& method) {
    std::lock_guard guard(silentLock_);
    silent_ = method;
  }
  static bool Silenced(const std::string& method) {
    std::lock_guard guard(silentLock_);
    return method == silent_;
  }
  // The runtime's log since the test began.
  std::string Log() const {
    std::ifstream file(log_, std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return text.size() >= logStart_ ? text.substr(logStart_) : text;
  }
  long LogCount(const std::string& part) const {
    std::string log = Log();
    return qor::test::Occurrences(log, part);
  }
  bool WaitForLog(const std::string& part, std::chrono::milliseconds timeout = 10s) const {
    return Eventually([&] { return LogCount(part) > 0; }, timeout);
  }

  static inline std::atomic<int> made{0};
  static inline FakeDevTools* fake_ = nullptr;
  static inline bool started_ = false;
  static inline std::filesystem::path log_;
  static inline std::mutex silentLock_;
  static inline std::string silent_;
  size_t logStart_ = 0;
  std::vector<CefRefPtr<Client>> opened_;
};

TEST_F(ChromiumRuntimeSession, MessagesOfUnexpectedShapeAreIgnored) {
  CefRefPtr<Client> client = new Client();
  int n = Open(client, "https://example.invalid/");
  ASSERT_NE(n, 0);
  FakeDevTools& fake = *fake_;
  const std::string session = "S" + std::to_string(n), target = "T" + std::to_string(n);

  const std::string raw[] = {
      R"({"method":"Page.frameNavigated","params":5,"sessionId":")" + session + "\"}",
      R"({"sessionId":7,"method":"Page.frameNavigated","params":{}})",
      R"({"method":7})",
      R"({"id":"1","result":{}})",
      R"({"id":999999,"result":5})",
  };
  for (auto& text : raw) fake.Push(text);
  const std::pair<const char*, Json> events[] = {
      {"Page.frameNavigated", {{"frame", 5}}},
      {"Page.frameNavigated", {{"frame", {{"id", 7}, {"url", Json::array({1})}, {"urlFragment", false}}}}},
      {"Page.frameNavigated", Json::object()},
      {"Page.frameStoppedLoading", {{"frameId", Json::object()}}},
      {"Page.frameDetached", {{"frameId", 1.5}}},
      {"Page.screencastFrame", {{"data", 5}, {"sessionId", Json::array()}}},
      {"Page.screencastFrame", {{"data", "!!not base64"}, {"sessionId", 1}}},
      {"Runtime.executionContextCreated", {{"context", "x"}}},
      {"Runtime.executionContextCreated", Json::object()},
      {"Runtime.executionContextCreated", {{"context", {{"id", "1"}, {"auxData", 5}}}}},
      {"Runtime.executionContextCreated", {{"context", {{"id", 1}, {"auxData", {{"isDefault", "yes"}}}}}}},
      {"Runtime.executionContextCreated",
       {{"context", {{"id", 2}, {"auxData", {{"isDefault", true}, {"frameId", 3}}}}}}},
      {"Runtime.executionContextDestroyed", {{"executionContextId", "1"}}},
      {"Runtime.bindingCalled", {{"name", 5}}},
      {"Runtime.bindingCalled", {{"name", "__qorBinding"}, {"executionContextId", "z"}, {"payload", 4}}},
      {"Runtime.bindingCalled", {{"name", "__qorBinding"}, {"executionContextId", 2}, {"payload", 4}}},
      {"Fetch.requestPaused", Json::object()},
      {"Fetch.requestPaused", {{"requestId", 3}, {"request", 5}, {"resourceType", 7}}},
      {"Fetch.requestPaused", {{"requestId", "r"}, {"request", {{"url", nullptr}}}, {"frameId", false}}},
  };
  for (auto& [method, params] : events) fake.PushEvent(session, method, params);
  const Json targets[] = {Json::object(), {{"targetInfo", "x"}}, {{"targetInfo", {{"openerId", 5}, {"type", 1}}}}};
  for (auto& params : targets) fake.PushEvent("", "Target.targetCreated", params);

  // The session still works: the page's qor.emit from its main frame arrives as the process message, and
  // binding payloads that are not two strings are dropped.
  fake.PushEvent(session, "Runtime.executionContextCreated",
                 {{"context", {{"id", 9}, {"auxData", {{"isDefault", true}, {"frameId", target}}}}}});
  for (const char* payload : {"[1,2]", "not json", R"(["a"])", R"({"a":1})", R"(["pressed","{\"n\":1}"])"}) {
    fake.PushEvent(session, "Runtime.bindingCalled",
                   {{"name", "__qorBinding"}, {"executionContextId", 9}, {"payload", payload}});
  }
  ASSERT_TRUE(client->WaitFor("qor.emit(pressed,{\"n\":1}) main"));
  EXPECT_EQ(client->Notes(), (std::vector<std::string>{"created", "qor.emit(pressed,{\"n\":1}) main"}));
}

// A windowless browser of the framework has no dialogs; a page's alert must not hold the page for ever, as
// Chromium does until the dialog is answered.
// A navigation that Chromium answers with an error (a download, a failed or an aborted load) reaches the client as
// the framework reports it.
TEST_F(ChromiumRuntimeSession, ANavigationThatDoesNotCommitIsReportedAsALoadError) {
  CefRefPtr<Client> client = new Client();
  ASSERT_NE(Open(client, "https://example.invalid/"), 0);
  const struct {
    const char* error;
    int code;
  } cases[] = {{"net::ERR_ABORTED", ERR_ABORTED}, {"net::ERR_FAILED", ERR_FAILED}, {"net::ERR_TIMED_OUT", ERR_FAILED}};
  for (auto& c : cases) {
    const std::string url = std::string("https://example.invalid/") + c.error;
    client->Browser()->GetMainFrame()->LoadURL(url);
    EXPECT_TRUE(client->WaitFor("error " + std::to_string(c.code) + " " + c.error + " " + url + " main"));
  }
  // One that commits is no error: the error after it is the only new one.
  client->Browser()->GetMainFrame()->LoadURL("https://example.invalid/fine");
  client->Browser()->GetMainFrame()->LoadURL("https://example.invalid/net::ERR_ABORTED");
  ASSERT_TRUE(Eventually(
      [&] { return client->Count("error -3 net::ERR_ABORTED https://example.invalid/net::ERR_ABORTED main") == 2; }));
  auto notes = client->Notes();
  EXPECT_EQ(std::count_if(notes.begin(), notes.end(), [](auto& n) { return n.rfind("error ", 0) == 0; }), 4);
}

TEST_F(ChromiumRuntimeSession, PageDialogsAreAnsweredAtOnce) {
  CefRefPtr<Client> client = new Client();
  int n = Open(client, "https://example.invalid/");
  ASSERT_NE(n, 0);
  long before = Sent("Page.handleJavaScriptDialog");
  fake_->PushEvent("S" + std::to_string(n), "Page.javascriptDialogOpening", {{"type", "alert"}, {"message", "hi"}});
  EXPECT_TRUE(WaitForCommand("Page.handleJavaScriptDialog", before));
}

// Right after the first document commits in a new renderer, Chromium may refuse to clear the history; it is asked
// again until it does.
TEST_F(ChromiumRuntimeSession, ClearingTheHistoryIsAskedAgainWhenRefused) {
  CefRefPtr<Client> client = new Client();
  int n = Open(client, "https://example.invalid/page");
  ASSERT_NE(n, 0);
  const long resets = Sent("Page.resetNavigationHistory");
  fake_->Refuse("Page.resetNavigationHistory");
  fake_->PushEvent("S" + std::to_string(n), "Page.frameNavigated",
                   {{"frame", {{"id", "T" + std::to_string(n)}, {"url", "https://example.invalid/page"}}}});
  EXPECT_TRUE(WaitForCommand("Page.resetNavigationHistory", resets + 2));
  fake_->Refuse("Page.resetNavigationHistory", false);
}

// The main frame of page n has a context, so that its qor.emit reaches the client.
void MainContext(FakeDevTools& fake, int n, int context) {
  fake.PushEvent(
      "S" + std::to_string(n), "Runtime.executionContextCreated",
      {{"context", {{"id", context}, {"auxData", {{"isDefault", true}, {"frameId", "T" + std::to_string(n)}}}}}});
}
void Emit(FakeDevTools& fake, int n, int context, const std::string& name, const std::string& data) {
  fake.PushEvent(
      "S" + std::to_string(n), "Runtime.bindingCalled",
      {{"name", "__qorBinding"}, {"executionContextId", context}, {"payload", Json::array({name, data}).dump()}});
}

// Chromium drops the whole connection for one message over its limit; such a message is refused here instead, and
// the connection goes on. A small limit stands for Chromium's 100 MiB.
TEST(ChromiumSession, AMessageOverChromiumsLimitIsRefusedAndTheConnectionStays) {
  FakeDevTools fake(AnswerAll);
  std::mutex lock;
  std::vector<std::string> logged;
  constexpr size_t kLimit = 4096;
  DevToolsConnection connection(
      [&](const std::string& line) {
        std::lock_guard guard(lock);
        logged.push_back(line);
      },
      DevToolsConnection::kMessageLimit, kLimit);
  ASSERT_TRUE(connection.Open(
      *ParseDevToolsUrl(fake.Url()), [](auto&&...) {}, 5s));
  // The limit holds the whole frame, its 8-byte header too: each message is
  // {"id":N,"method":"Runtime.evaluate","params":{"expression":""},"sessionId":"S1"}, 80 bytes, and its expression.
  const struct {
    size_t expression;
    bool sent;
    const char* size;
  } cases[] = {{kLimit - 88, true, ""}, {kLimit - 84, false, "4100"}, {3 * kLimit, false, "12376"}};
  int evaluations = 0;
  for (auto& c : cases) {
    SCOPED_TRACE(c.expression);
    std::optional<Json> reply;
    std::promise<void> replied;
    connection.Send("Runtime.evaluate", {{"expression", std::string(c.expression, 'x')}}, "S1", [&](const Json& r) {
      reply = r;
      replied.set_value();
    });
    ASSERT_EQ(replied.get_future().wait_for(5s), std::future_status::ready);
    EXPECT_EQ(reply->is_null(), !c.sent);
    ASSERT_TRUE(connection.Call("Page.enable", Json::object(), "S1", 5s));
    EXPECT_TRUE(connection.Connected());
    evaluations += c.sent;
    auto methods = fake.Methods();
    EXPECT_EQ(std::count(methods.begin(), methods.end(), "Runtime.evaluate"), evaluations);
    std::lock_guard guard(lock);
    if (c.sent) {
      EXPECT_TRUE(logged.empty());
      continue;
    }
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], std::string("a DevTools message of ") + c.size +
                             " bytes is over Chromium's limit of 4096 and was not sent: Runtime.evaluate");
    logged.clear();
  }
}

// Connecting and making a page's target wait on Chromium away from the caller and from the other pages'
// callbacks. A step that fails is logged, the target it made is closed and the client let go of: the page
// stays without a browser, as when the framework refuses one.
TEST_F(ChromiumRuntimeSession, AFailedCreationStepIsLoggedAndLetGoWhileOtherPagesGoOn) {
  CefRefPtr<Client> page = new Client();
  int n = Open(page, "https://example.invalid/busy");
  ASSERT_NE(n, 0);
  MainContext(*fake_, n, 5);
  SetTimeouts({10s, 3s});
  struct Step {
    const char* method;
    bool madeTarget;
  };
  const Step steps[] = {{"Target.createTarget", false},
                        {"Target.attachToTarget", true},
                        {"Page.enable", true},
                        {"Emulation.setFocusEmulationEnabled", true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.method);
    const std::string url = std::string("https://example.invalid/") + step.method;
    Silence(step.method);
    long tries = Sent(step.method), closes = Sent("Target.closeTarget");
    CefRefPtr<Client> failing = new Client();
    auto asked = std::chrono::steady_clock::now();
    ASSERT_TRUE(CreateBrowser(CefWindowInfo(), failing, url, CefBrowserSettings()));
    EXPECT_LT(std::chrono::steady_clock::now() - asked, 1s);
    ASSERT_TRUE(WaitForCommand(step.method, tries));
    Emit(*fake_, n, 5, "step", step.method);
    ASSERT_TRUE(page->WaitFor(std::string("qor.emit(step,") + step.method + ") main"));
    EXPECT_EQ(LogCount("could not open " + url), 0) << "the other page's emit waited for the creation";
    ASSERT_TRUE(WaitForLog("could not open " + url + ": " + step.method + " failed"));
    if (step.madeTarget) {
      ASSERT_TRUE(WaitForCommand("Target.closeTarget", closes));
      EXPECT_EQ(fake_->LastParams("Target.closeTarget"), (Json{{"targetId", "T" + std::to_string(made)}}));
    } else {
      EXPECT_EQ(Sent("Target.closeTarget"), closes);
    }
    EXPECT_TRUE(Eventually([&] { return failing->LetGo(); }));
    EXPECT_EQ(failing->Notes(), std::vector<std::string>{});
    Silence("");
  }
}

// Scripts show their page every frame: only a page that was hidden is captured again when it is shown.
TEST_F(ChromiumRuntimeSession, OnlyAHiddenPageIsCapturedWhenShown) {
  CefRefPtr<Client> client = new Client();
  ASSERT_NE(Open(client, "https://example.invalid/shown"), 0);
  CefRefPtr<CefBrowser> browser = client->Browser();
  CefRefPtr<CefBrowserHost> host = browser->GetHost();
  const long captures = Sent("Page.captureScreenshot");
  auto settled = [&] {
    // Evaluations go out on the UI thread after the captures asked for before them.
    long evaluations = Sent("Runtime.evaluate");
    browser->GetMainFrame()->ExecuteJavaScript("0", "", 0);
    return WaitForCommand("Runtime.evaluate", evaluations);
  };
  for (int i = 0; i < 5; ++i) host->WasHidden(false);
  ASSERT_TRUE(settled());
  EXPECT_EQ(Sent("Page.captureScreenshot"), captures);
  host->WasHidden(true);
  host->WasHidden(false);
  host->WasHidden(false);
  ASSERT_TRUE(settled());
  EXPECT_EQ(Sent("Page.captureScreenshot"), captures + 1);
}

// Chromium runs the renderers of windows behind the front one at a lower priority: each page has a window of its
// own, and the one given focus comes to the front, once each time it was not focused.
TEST_F(ChromiumRuntimeSession, AFocusedPageComesToTheFrontOfItsOwnWindow) {
  CefRefPtr<Client> client = new Client();
  ASSERT_NE(Open(client, "https://example.invalid/focused"), 0);
  EXPECT_EQ(fake_->LastParams("Target.createTarget"), (Json{{"url", "about:blank"}, {"newWindow", true}}));
  CefRefPtr<CefBrowser> browser = client->Browser();
  const long fronts = Sent("Page.bringToFront");
  auto settled = [&] {
    long evaluations = Sent("Runtime.evaluate");
    browser->GetMainFrame()->ExecuteJavaScript("0", "", 0);
    return WaitForCommand("Runtime.evaluate", evaluations);
  };
  browser->GetHost()->SetFocus(false);
  ASSERT_TRUE(settled());
  EXPECT_EQ(Sent("Page.bringToFront"), fronts);
  for (int i = 0; i < 3; ++i) browser->GetHost()->SetFocus(true);
  ASSERT_TRUE(settled());
  EXPECT_EQ(Sent("Page.bringToFront"), fronts + 1);
  browser->GetHost()->SetFocus(false);
  browser->GetHost()->SetFocus(true);
  ASSERT_TRUE(settled());
  EXPECT_EQ(Sent("Page.bringToFront"), fronts + 2);
}

// With the connection gone, a new page connects again; where nobody answers, its creation fails later.
TEST_F(ChromiumRuntimeSession, ANewPageConnectsAgainAndFailsLaterWhereNobodyAnswers) {
  FakeDevTools silent([](auto&&...) { return std::optional<Json>(); }, false);
  SetTimeouts({1s, 10s});
  CefRefPtr<Client> before = new Client();
  ASSERT_NE(Open(before, "https://example.invalid/before"), 0);
  fake_->Drop();
  ASSERT_TRUE(WaitForLog("lost the DevTools connection to Chromium"));
  setenv(kEndpointVariable, silent.Url().c_str(), 1);
  CefRefPtr<Client> failing = new Client();
  auto asked = std::chrono::steady_clock::now();
  ASSERT_TRUE(CreateBrowser(CefWindowInfo(), failing, "https://example.invalid/nobody", CefBrowserSettings()));
  EXPECT_LT(std::chrono::steady_clock::now() - asked, 500ms);
  ASSERT_TRUE(WaitForLog("could not open https://example.invalid/nobody: no DevTools connection to " + silent.Url()));
  EXPECT_TRUE(Eventually([&] { return failing->LetGo(); }));
  EXPECT_EQ(failing->Notes(), std::vector<std::string>{});

  setenv(kEndpointVariable, fake_->Url().c_str(), 1);
  CefRefPtr<Client> client = new Client();
  EXPECT_NE(Open(client, "https://example.invalid/answered"), 0);
}

// Chromium going away is logged once; the page is cleared instead of keeping its last frame, what it cannot
// take is logged once, and its next load makes it a target on a new connection without a second creation.
TEST_F(ChromiumRuntimeSession, LostChromiumIsLoggedOnceAndTheNextLoadConnectsAgain) {
  CefRefPtr<Client> client = new Client();
  int n = Open(client, "https://example.invalid/lost");
  ASSERT_NE(n, 0);
  CefRefPtr<CefBrowser> browser = client->Browser();
  int connections = fake_->Connections();
  fake_->Drop();
  ASSERT_TRUE(client->WaitFor("paint 40x30 clear"));
  CefKeyEvent key;
  for (int i = 0; i < 3; ++i) {
    browser->GetHost()->SendKeyEvent(key);
    browser->GetMainFrame()->ExecuteJavaScript("1", "", 0);
  }
  ASSERT_TRUE(WaitForLog("input for https://example.invalid/lost dropped"));
  long navigates = Sent("Page.navigate");
  int targets = made;
  browser->GetMainFrame()->LoadURL("https://example.invalid/again");
  ASSERT_TRUE(WaitForCommand("Page.navigate", navigates));
  EXPECT_EQ(fake_->LastParams("Page.navigate"), (Json{{"url", "https://example.invalid/again"}}));
  EXPECT_EQ(fake_->Connections(), connections + 1);
  EXPECT_EQ(made, targets + 1);
  EXPECT_EQ(LogCount("lost the DevTools connection to Chromium"), 1);
  EXPECT_EQ(LogCount("input for https://example.invalid/lost dropped"), 1);
  EXPECT_EQ(LogCount("a script for https://example.invalid/lost dropped"), 1);
  EXPECT_EQ(client->Count("created"), 1);
  EXPECT_EQ(client->Count("closed"), 0);
}

// A decode that waits until the test lets it go, as the decode of a large frame takes its time.
class HeldDecode {
 public:
  PngDecode Decode() {
    return [this](std::string_view png, BgraImage& image, int width, int height) {
      std::unique_lock guard(lock_);
      ++started_;
      changed_.notify_all();
      changed_.wait_for(guard, 20s, [&] { return released_; });
      return DecodePng(png, image, width, height);
    };
  }
  bool WaitForStarted(int count) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, 10s, [&] { return started_ >= count; });
  }
  void Release() {
    std::lock_guard guard(lock_);
    released_ = true;
    changed_.notify_all();
  }
  ~HeldDecode() { Release(); }

 private:
  std::mutex lock_;
  std::condition_variable changed_;
  int started_ = 0;
  bool released_ = false;
};

// The page's request for https://example.invalid/big.bin, paused for the runtime to answer.
void PauseBigXhr(FakeDevTools& fake, int n) {
  fake.PushEvent("S" + std::to_string(n), "Fetch.requestPaused",
                 {{"requestId", "big"},
                  {"request", {{"url", "https://example.invalid/big.bin"}}},
                  {"resourceType", "XHR"},
                  {"frameId", "T" + std::to_string(n)}});
}

void PushFrame(FakeDevTools& fake, int n, int ack, const std::string& png) {
  fake.PushEvent("S" + std::to_string(n), "Page.screencastFrame",
                 {{"data", EncodeBase64(png)}, {"sessionId", ack}, {"metadata", Json::object()}});
}

std::vector<std::string> Paints(Client& client) {
  std::vector<std::string> paints;
  for (auto& note : client.Notes()) {
    if (note.rfind("paint", 0) == 0) paints.push_back(note);
  }
  return paints;
}

// Frames are decoded off the thread of the page's callbacks: while a decode takes its time the page's events
// still arrive, frames that came meanwhile wait and only the latest of them is drawn, after the first, and
// every frame is acknowledged, drawn or not, so that Chromium goes on sending: as its decode begins, or when it
// is replaced, but not while it waits.
TEST_F(ChromiumRuntimeSession, PageCallbacksDoNotWaitBehindADecodeAndTheLatestFrameWins) {
  HeldDecode held;
  SetPngDecode(held.Decode());
  CefRefPtr<Client> client = new Client();
  int n = Open(client, "https://example.invalid/frames");
  ASSERT_NE(n, 0);
  MainContext(*fake_, n, 5);
  const long acks = Sent("Page.screencastFrameAck");

  PushFrame(*fake_, n, 1, qor::test::SolidPng(40, 30, 0x102030ff));
  ASSERT_TRUE(held.WaitForStarted(1));
  ASSERT_TRUE(WaitForCommand("Page.screencastFrameAck", acks));
  EXPECT_EQ(fake_->LastParams("Page.screencastFrameAck"), (Json{{"sessionId", 1}}));
  Emit(*fake_, n, 5, "while", "decoding");
  ASSERT_TRUE(client->WaitFor("qor.emit(while,decoding) main")) << "the page's event waited behind the decode";
  for (int ack = 2; ack <= 4; ++ack) PushFrame(*fake_, n, ack, qor::test::SolidPng(41 - ack, 30, 0x405060ff));
  // The two that were replaced while they waited; the one still waiting is not acknowledged yet.
  ASSERT_TRUE(WaitForCommand("Page.screencastFrameAck", acks + 2));
  EXPECT_EQ(fake_->LastParams("Page.screencastFrameAck"), (Json{{"sessionId", 3}}));
  EXPECT_EQ(Paints(*client), std::vector<std::string>{});
  EXPECT_EQ(Sent("Page.screencastFrameAck"), acks + 3);

  held.Release();
  ASSERT_TRUE(client->WaitFor("paint 37x30"));
  EXPECT_EQ(Paints(*client), (std::vector<std::string>{"paint 40x30", "paint 37x30"}));
  ASSERT_TRUE(WaitForCommand("Page.screencastFrameAck", acks + 3));
  EXPECT_EQ(fake_->LastParams("Page.screencastFrameAck"), (Json{{"sessionId", 4}}));

  // Larger than the view, damaged, or not base64: acknowledged and not drawn; the next good one is.
  std::string damaged = qor::test::SolidPng(40, 30, 0x708090ff);
  damaged[damaged.size() / 2] ^= 0x20;
  PushFrame(*fake_, n, 5, qor::test::SolidPng(41, 30, 0x708090ff));
  PushFrame(*fake_, n, 6, damaged);
  fake_->PushEvent("S" + std::to_string(n), "Page.screencastFrame", {{"data", "!!"}, {"sessionId", 7}});
  ASSERT_TRUE(WaitForCommand("Page.screencastFrameAck", acks + 6));
  PushFrame(*fake_, n, 8, qor::test::SolidPng(36, 30, 0x708090ff));
  ASSERT_TRUE(client->WaitFor("paint 36x30"));
  EXPECT_EQ(Paints(*client), (std::vector<std::string>{"paint 40x30", "paint 37x30", "paint 36x30"}));
  EXPECT_TRUE(WaitForCommand("Page.screencastFrameAck", acks + 7));
}

// A frame of a connection that went is neither drawn nor acknowledged once the page is on a new one: Chromium
// numbers each screencast's frames alike, so its ack would count against the new screencast's frames.
TEST_F(ChromiumRuntimeSession, AFrameOfALostConnectionIsNotAcknowledgedOnTheNewOne) {
  HeldDecode held;
  SetPngDecode(held.Decode());
  CefRefPtr<Client> client = new Client();
  int n = Open(client, "https://example.invalid/old-frames");
  ASSERT_NE(n, 0);
  CefRefPtr<CefBrowser> browser = client->Browser();
  const long acks = Sent("Page.screencastFrameAck");
  PushFrame(*fake_, n, 1, qor::test::SolidPng(40, 30, 0x102030ff));
  ASSERT_TRUE(held.WaitForStarted(1));
  PushFrame(*fake_, n, 1, qor::test::SolidPng(39, 30, 0x102030ff));  // waits behind the first
  ASSERT_TRUE(WaitForCommand("Page.screencastFrameAck", acks));
  fake_->Drop();
  ASSERT_TRUE(client->WaitFor("paint 40x30 clear"));
  long navigates = Sent("Page.navigate");
  browser->GetMainFrame()->LoadURL("https://example.invalid/new-frames");
  ASSERT_TRUE(WaitForCommand("Page.navigate", navigates));
  const int m = made;
  ASSERT_NE(m, n);

  held.Release();
  ASSERT_TRUE(held.WaitForStarted(2));
  PushFrame(*fake_, m, 1, qor::test::SolidPng(38, 30, 0x405060ff));
  ASSERT_TRUE(client->WaitFor("paint 38x30"));
  ASSERT_TRUE(WaitForCommand("Page.screencastFrameAck", acks + 1));
  std::this_thread::sleep_for(200ms);
  EXPECT_EQ(Sent("Page.screencastFrameAck"), acks + 2) << "the old connection's frame was acknowledged on the new";
  EXPECT_EQ(client->Count("paint 40x30"), 0);
  EXPECT_EQ(client->Count("paint 39x30"), 0);
}

// The decoder's own order and end: sources take turns in the order their frames began waiting, and a decoder
// ended while it decodes finishes that frame and lets go of the waiting ones without calling them.
TEST(FrameDecoder, TakesSourcesInTurnAndEndsCleanly) {
  std::mutex lock;
  std::condition_variable changed;
  std::vector<std::string> seen;
  bool go = false;
  auto decode = [&](std::string_view png, BgraImage& image, int, int) {
    std::unique_lock guard(lock);
    changed.wait_for(guard, 10s, [&] { return go; });
    image.width = static_cast<int>(png.size());
    return true;
  };
  auto token = std::make_shared<int>(0);
  int a = 0, b = 0;
  auto frame = [&](const std::string& name, int bytes) {
    FrameDecoder::Frame f;
    f.base64 = EncodeBase64(std::string(static_cast<size_t>(bytes), 'x'));
    f.decoded = [&, name, token](std::shared_ptr<BgraImage> image) {
      std::lock_guard guard(lock);
      seen.push_back(name + ":" + std::to_string(image ? image->width : -1));
      changed.notify_all();
    };
    f.dropped = [&, name, token] {
      std::lock_guard guard(lock);
      seen.push_back(name + " dropped");
    };
    return f;
  };
  std::thread releaser;
  {
    FrameDecoder decoder(decode);
    decoder.Submit(&a, frame("a1", 1));
    std::this_thread::sleep_for(50ms);  // a1 is being decoded
    decoder.Submit(&b, frame("b1", 2));
    decoder.Submit(&a, frame("a2", 3));
    decoder.Submit(&b, frame("b2", 4));
    {
      std::unique_lock guard(lock);
      go = true;
      changed.notify_all();
      ASSERT_TRUE(changed.wait_for(guard, 10s, [&] { return seen.size() == 4; }));
      EXPECT_EQ(seen, (std::vector<std::string>{"b1 dropped", "a1:1", "b2:4", "a2:3"}));
      go = false;
    }
    decoder.Submit(&a, frame("a3", 5));
    std::this_thread::sleep_for(50ms);  // a3 is being decoded
    decoder.Submit(&b, frame("b3", 6));
    decoder.Submit(&a, frame("a4", 7));
    decoder.Forget(&a);
    releaser = std::thread([&] {
      std::this_thread::sleep_for(100ms);
      std::lock_guard guard(lock);
      go = true;
      changed.notify_all();
    });
  }
  releaser.join();
  std::lock_guard guard(lock);
  EXPECT_EQ(seen, (std::vector<std::string>{"b1 dropped", "a1:1", "b2:4", "a2:3", "a3:5"}));
  EXPECT_EQ(token.use_count(), 1) << "the frames that waited were not let go of";
}

struct HttpAnswer {
  int status = 0;
  std::string head, body;
};

// A plain GET of an http://127.0.0.1 URL, read to the end, as Chromium would make it.
HttpAnswer Get(const std::string& url) {
  HttpAnswer answer;
  const std::string prefix = "http://127.0.0.1:";
  if (url.rfind(prefix, 0) != 0) return answer;
  size_t slash = url.find('/', prefix.size());
  int port = std::stoi(url.substr(prefix.size(), slash - prefix.size()));
  LoopbackSocket socket;
  if (!socket.Connect(port) || !socket.SendAll("GET " + url.substr(slash) + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"))
    return answer;
  std::string all;
  char buffer[65536];
  for (long got; (got = socket.Receive(buffer, sizeof buffer)) > 0;) all.append(buffer, static_cast<size_t>(got));
  size_t end = all.find("\r\n\r\n");
  if (end == std::string::npos || all.size() < 12) return answer;
  answer.status = std::stoi(all.substr(9, 3));
  answer.head = all.substr(0, end);
  answer.body = all.substr(end + 4);
  return answer;
}

// A body too large for one message reaches Chromium through a rewritten request instead: from the loopback
// server, once, with its headers; pages may reach loopback only while such a body waits.
TEST_F(ChromiumRuntimeSession, ALargeBodyIsFetchedOnceFromTheLoopbackServer) {
  CefRefPtr<Client> client = new Client();
  std::string body(3u << 20, '\0');
  for (size_t i = 0; i < body.size(); ++i) body[i] = static_cast<char>(i * 7 + i / 4093);
  client->Serve("https://example.invalid/big.bin", body);
  int n = Open(client, "https://example.invalid/page");
  ASSERT_NE(n, 0);
  long continues = Sent("Fetch.continueRequest"), resets = Sent("Browser.resetPermissions");
  PauseBigXhr(*fake_, n);
  ASSERT_TRUE(WaitForCommand("Fetch.continueRequest", continues));
  EXPECT_EQ(fake_->LastParams("Browser.grantPermissions"),
            (Json{{"origin", "https://example.invalid"}, {"permissions", {"loopbackNetwork"}}}));
  Json resumed = *fake_->LastParams("Fetch.continueRequest");
  EXPECT_EQ(resumed.value("requestId", ""), "big");
  const std::string url = resumed.value("url", "");
  EXPECT_EQ(Sent("Browser.resetPermissions"), resets);

  HttpAnswer first = Get(url);
  EXPECT_EQ(first.status, 200) << url;
  EXPECT_TRUE(first.body == body) << first.body.size();
  EXPECT_NE(first.head.find("\r\nContent-Type: application/x-test"), std::string::npos) << first.head;
  EXPECT_NE(first.head.find("\r\nX-Test: yes"), std::string::npos) << first.head;
  EXPECT_TRUE(WaitForCommand("Browser.resetPermissions", resets));
  EXPECT_EQ(Get(url).status, 404);
}

// Where Chromium will not let pages reach loopback, a large body still goes inside one message when it fits,
// and otherwise its request fails with a log line while the page goes on.
TEST_F(ChromiumRuntimeSession, ALargeBodyGoesInlineOrFailsWhenPagesMayNotReachTheLoopback) {
  fake_->Refuse("Browser.grantPermissions");
  CefRefPtr<Client> client = new Client();
  int n = Open(client, "https://example.invalid/page");
  ASSERT_NE(n, 0);
  struct Case {
    size_t bytes;
    const char* answer;
  };
  const Case cases[] = {{2u << 20, "Fetch.fulfillRequest"}, {49u << 20, "Fetch.failRequest"}};
  for (const Case& c : cases) {
    const std::string url = "https://example.invalid/" + std::to_string(c.bytes) + ".bin";
    SCOPED_TRACE(url);
    client->Serve(url, std::string(c.bytes, 'q'));
    long answers = Sent(c.answer);
    fake_->PushEvent("S" + std::to_string(n), "Fetch.requestPaused",
                     {{"requestId", url}, {"request", {{"url", url}}}, {"resourceType", "Image"}});
    // Some 50 MiB read through the client's handler take a while under the sanitizers.
    ASSERT_TRUE(WaitForCommand(c.answer, answers, 60s));
    Json params = *fake_->LastParams(c.answer);
    EXPECT_EQ(params.value("requestId", ""), url);
    if (c.answer == std::string("Fetch.fulfillRequest")) {
      EXPECT_EQ(params.value("body", "").size(), (c.bytes + 2) / 3 * 4);
    } else {
      EXPECT_TRUE(WaitForLog(url + " (" + std::to_string(c.bytes) + " bytes) is too large"));
    }
  }
  fake_->Refuse("Browser.grantPermissions", false);
  MainContext(*fake_, n, 5);
  Emit(*fake_, n, 5, "still", "here");
  EXPECT_TRUE(client->WaitFor("qor.emit(still,here) main"));
}

// A page closed while Chromium is asked to let it reach loopback: nobody will fetch its body, which is let go at
// once, and pages keep no access to loopback for it.
TEST_F(ChromiumRuntimeSession, APageClosedWhileItsLargeBodyIsOfferedLeavesNoAccessBehind) {
  CefRefPtr<Client> client = new Client();
  client->Serve("https://example.invalid/big.bin", std::string(3u << 20, 'b'));
  int n = Open(client, "https://example.invalid/page");
  ASSERT_NE(n, 0);
  Silence("Browser.grantPermissions");
  long grants = Sent("Browser.grantPermissions"), resets = Sent("Browser.resetPermissions");
  const size_t continues = fake_->AllParams("Fetch.continueRequest").size();  // earlier cases' included
  PauseBigXhr(*fake_, n);
  ASSERT_TRUE(WaitForCommand("Browser.grantPermissions", grants));
  client->Browser()->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(client->WaitFor("closed"));
  fake_->Push(Json{{"id", *fake_->LastId("Browser.grantPermissions")}, {"result", Json::object()}}.dump());
  EXPECT_TRUE(WaitForCommand("Browser.resetPermissions", resets));
  // Other requests of the page may still be let go; the large body's never is.
  const std::vector<Json> sent = fake_->AllParams("Fetch.continueRequest");
  for (size_t i = continues; i < sent.size(); ++i) EXPECT_NE(sent[i].value("requestId", ""), "big");
}

// A body that Chromium was sent to fetch and that its page, closed, never came for is withdrawn with the page, so
// that pages do not keep their access to loopback until some later large body.
TEST_F(ChromiumRuntimeSession, AClosedPagesUnfetchedLargeBodyIsWithdrawn) {
  CefRefPtr<Client> client = new Client();
  client->Serve("https://example.invalid/big.bin", std::string(3u << 20, 'b'));
  int n = Open(client, "https://example.invalid/page");
  ASSERT_NE(n, 0);
  long resets = Sent("Browser.resetPermissions"), continues = Sent("Fetch.continueRequest");
  PauseBigXhr(*fake_, n);
  ASSERT_TRUE(WaitForCommand("Fetch.continueRequest", continues));
  const std::string url = fake_->LastParams("Fetch.continueRequest")->value("url", "");
  EXPECT_EQ(Sent("Browser.resetPermissions"), resets);
  client->Browser()->GetHost()->CloseBrowser(true);
  ASSERT_TRUE(client->WaitFor("closed"));
  EXPECT_TRUE(WaitForCommand("Browser.resetPermissions", resets));
  EXPECT_EQ(Get(url).status, 404);
}

// An offer nobody came for is dropped after its lifetime, so that its body does not stay for ever.
TEST(BodyServer, AnOfferNobodyFetchedIsDroppedAfterItsLifetime) {
  std::atomic<int64_t> now{0};
  BodyServer::Options options;
  options.lifetime = 60s;
  options.clock = [&] { return std::chrono::steady_clock::time_point(std::chrono::seconds(now.load())); };
  BodyServer server(options);
  std::atomic<int> idle{0};
  server.OnIdle([&] { ++idle; });
  ASSERT_TRUE(server.Start());
  const std::string kept = server.Offer({200, "OK", {}, "kept"});
  const std::string old = server.Offer({200, "OK", {}, "old"});
  EXPECT_EQ(Get(kept).body, "kept");
  now = 59;
  EXPECT_EQ(idle, 0);
  now = 60;
  const std::string fresh = server.Offer({200, "OK", {}, "fresh"});
  EXPECT_EQ(idle, 1);
  EXPECT_EQ(Get(old).status, 404);
  EXPECT_EQ(Get(fresh).body, "fresh");
  EXPECT_EQ(idle, 2);
}

// A grant without an origin would let every origin reach loopback, so URLs without one give none.
TEST(BodyServer, OnlyAUrlWithAnAuthorityHasAnOrigin) {
  const std::pair<const char*, const char*> cases[] = {
      {"https://pages.qor.invalid/hud/big.bin?x=1#top", "https://pages.qor.invalid"},
      {"http://127.0.0.1:8080", "http://127.0.0.1:8080"},
      {"https://host:8443?q", "https://host:8443"},
      {"file:///etc/hostname", ""},
      {"data:text/html,<p>x</p>", ""},
      {"about:blank", ""},
      {"://nohost/", ""},
      {"", ""},
  };
  for (auto& [url, origin] : cases) EXPECT_EQ(OriginOf(url), origin) << url;
}

}  // namespace
}  // namespace cef_chromium
