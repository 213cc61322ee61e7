// The Chromium-backed runtime against a DevTools endpoint that misbehaves: an endpoint that never answers the
// handshake, pings and fragmented messages, and a connection that drops mid-call. None of it may hang the client.

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <future>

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

}  // namespace
}  // namespace cef_chromium
