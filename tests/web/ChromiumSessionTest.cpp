// The Chromium-backed runtime against a DevTools endpoint that misbehaves: an endpoint that never answers the
// handshake, pings and fragmented messages, a connection that drops mid-call, and messages whose fields have
// unexpected types or are missing. None of it may crash or hang the client.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <future>

#include "platform/cef/chromium/ChromiumRuntime.h"
#include "platform/cef/chromium/DevToolsConnection.h"
#include "tests/web/FakeDevTools.h"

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
    EXPECT_EQ(logged, std::vector<std::string>{"[chromium] a DevTools message over 1000 bytes; connection closed"});
  }
}

class Client : public CefClient, public CefLifeSpanHandler {
 public:
  CefRefPtr<CefLifeSpanHandler> GetLifeSpanHandler() override { return this; }
  void OnAfterCreated(CefRefPtr<CefBrowser>) override { Note("created"); }
  bool OnProcessMessageReceived(CefRefPtr<CefBrowser>, CefRefPtr<CefFrame> frame, CefProcessId,
                                CefRefPtr<CefProcessMessage> message) override {
    auto arguments = message->GetArgumentList();
    Note(message->GetName().ToString() + "(" + arguments->GetString(0).ToString() + "," +
         arguments->GetString(1).ToString() + ")" + (frame && frame->IsMain() ? " main" : " sub"));
    return true;
  }
  bool WaitFor(const std::string& note) {
    std::unique_lock guard(lock_);
    return changed_.wait_for(guard, 10s, [&] { return std::find(notes_.begin(), notes_.end(), note) != notes_.end(); });
  }
  std::vector<std::string> Notes() {
    std::lock_guard guard(lock_);
    return notes_;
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
  IMPLEMENT_REFCOUNTING(Client);
};

// One runtime per process, as in the product; each browser gets the next target and session.
class ChromiumRuntimeSession : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    static auto* fake = new FakeDevTools([](const std::string& method, const Json&, const std::string&) {
      Json result = Json::object();
      if (method == "Target.createTarget") result["targetId"] = "T" + std::to_string(++made);
      if (method == "Target.attachToTarget") result["sessionId"] = "S" + std::to_string(made);
      return std::optional<Json>(result);
    });
    fake_ = fake;
    setenv(kEndpointVariable, fake->Url().c_str(), 1);
    started_ = Initialize(CefSettings(), nullptr);
  }
  // A browser for the URL once the client has it, with its target number.
  int Open(CefRefPtr<Client> client, const std::string& url) {
    if (!started_ || !CreateBrowser(CefWindowInfo(), client, url, CefBrowserSettings()) ||
        !client->WaitFor("created")) {
      return 0;
    }
    return made;
  }
  static long Sent(const std::string& method) {
    auto methods = fake_->Methods();
    return std::count(methods.begin(), methods.end(), method);
  }
  // True once more than `before` commands of that method were sent.
  bool WaitForCommand(const std::string& method, long before) {
    for (int i = 0; i < 1000; ++i) {
      if (Sent(method) > before) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  static inline std::atomic<int> made{0};
  static inline FakeDevTools* fake_ = nullptr;
  static inline bool started_ = false;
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
TEST_F(ChromiumRuntimeSession, PageDialogsAreAnsweredAtOnce) {
  CefRefPtr<Client> client = new Client();
  int n = Open(client, "https://example.invalid/");
  ASSERT_NE(n, 0);
  long before = Sent("Page.handleJavaScriptDialog");
  fake_->PushEvent("S" + std::to_string(n), "Page.javascriptDialogOpening", {{"type", "alert"}, {"message", "hi"}});
  EXPECT_TRUE(WaitForCommand("Page.handleJavaScriptDialog", before));
}

}  // namespace
}  // namespace cef_chromium
