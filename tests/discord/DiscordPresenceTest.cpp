// DiscordPresence against the stand-in Discord server, through the real named pipe (a local socket natively).
#include <gtest/gtest.h>

#ifdef _WIN32
#include <process.h>
#else
#include <unistd.h>
#endif

#include <atomic>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "shared/DiscordPayload.h"
#include "shared/DiscordPipe.h"
#include "shared/DiscordPresence.h"
#include "shared/Log.h"
#include "tests/peers/fake_discord/FakeDiscord.h"
#include "tests/support/TempFolder.h"

namespace qor {
namespace {

using namespace std::chrono_literals;
using test::FakeDiscord;
using test::FakeDiscordFrame;
using test::FakeDiscordMode;
using Json = nlohmann::json;

long OwnProcessId() {
#ifdef _WIN32
  return _getpid();
#else
  return getpid();
#endif
}

constexpr auto kWait = 5s;  // only ever reached when something is wrong
constexpr int kSlot = 3;    // the names ending in 0 to 2 stay free, so the search is part of every test

// A pipe name of this test alone: test processes run side by side.
class DiscordPresenceTest : public testing::Test {
 protected:
  std::string Prefix() {
#ifdef _WIN32
    return R"(\\.\pipe\qor-test-)" + std::to_string(OwnProcessId()) + "-discord-ipc-";
#else
    return (folder_.path() / "discord-ipc-").string();
#endif
  }

  std::unique_ptr<DiscordPresence> Presence(std::chrono::milliseconds interval = 60s,
                                            std::chrono::milliseconds ioLimit = 5s) {
    return std::make_unique<DiscordPresence>(Prefix(), DiscordPresenceTiming{interval, ioLimit});
  }

  static bool Logged(const std::string& message) {
    for (const std::string& line : GetRecentLogLines()) {
      if (line.size() >= 13 && line.substr(13) == message) return true;
    }
    return false;
  }

  // The worker logs after the server saw the frame: wait for the line.
  static bool WaitLogged(const std::string& message) {
    for (auto until = std::chrono::steady_clock::now() + kWait; std::chrono::steady_clock::now() < until;) {
      if (Logged(message)) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }

  static std::string SetActivity(const std::string& activity, const std::string& nonce) {
    const std::string pid = std::to_string(OwnProcessId());
    if (activity.empty()) return R"({"args":{"pid":)" + pid + R"(},"cmd":"SET_ACTIVITY","nonce":")" + nonce + "\"}";
    return R"({"args":{"activity":)" + activity + R"(,"pid":)" + pid + R"(},"cmd":"SET_ACTIVITY","nonce":")" + nonce +
           "\"}";
  }

  static std::string Handshake(const std::string& id) { return R"({"client_id":")" + id + R"(","v":1})"; }

  test::TempFolder folder_;
};

DiscordActivity Activity(std::string details, std::string applicationId = "") {
  DiscordActivity activity;
  activity.details = std::move(details);
  activity.applicationId = std::move(applicationId);
  return activity;
}

void ExpectFrame(const FakeDiscordFrame& frame, int connection, uint32_t opcode, const std::string& payload) {
  EXPECT_EQ(frame.connection, connection);
  EXPECT_EQ(frame.opcode, opcode);
  EXPECT_EQ(frame.payload, payload);
}

TEST_F(DiscordPresenceTest, SendsHandshakeThenEachPresenceWithTheNextNonceAndCloseAtStop) {
  FakeDiscord discord(Prefix(), kSlot);
  ASSERT_TRUE(discord.Listening());
  auto presence = Presence();

  DiscordActivity first;
  first.state = "a";
  first.buttons = {{"Plain", "http://example.org"}, {"Site", "https://example.org"}};
  presence->SetActivity(first);
  ASSERT_TRUE(discord.WaitForFrames(2, kWait));
  presence->SetActivity(Activity("second"));
  ASSERT_TRUE(discord.WaitForFrames(3, kWait));
  presence->ClearActivity();
  ASSERT_TRUE(discord.WaitForFrames(4, kWait));
  presence.reset();
  ASSERT_TRUE(discord.WaitForFrames(5, kWait));

  const std::vector<FakeDiscordFrame> frames = discord.Frames();
  ASSERT_EQ(frames.size(), 5u);
  ExpectFrame(frames[0], 1, 0, Handshake(std::string(DefaultDiscordApplicationId())));
  ExpectFrame(frames[1], 1, 1,
              SetActivity(R"({"buttons":[{"label":"Site","url":"https://example.org"}],"state":"a  "})", "1"));
  ExpectFrame(frames[2], 1, 1, SetActivity(R"({"details":"second"})", "2"));
  ExpectFrame(frames[3], 1, 1, SetActivity("", "3"));
  ExpectFrame(frames[4], 1, 2, "{}");
  EXPECT_TRUE(Logged("[discord] connected"));
  EXPECT_TRUE(Logged(R"([discord] status: {"details":"second"})"));
  EXPECT_TRUE(Logged("[discord] status: none"));
}

TEST_F(DiscordPresenceTest, ACutInsideAMultiByteCharacterStillArrivesAsValidJson) {
  FakeDiscord discord(Prefix(), kSlot);
  auto presence = Presence();
  const std::string details = std::string(127, 'x') + "\xC3\xA9";  // "é" across the 128-byte limit
  DiscordActivity activity = Activity(details);
  activity.state = "bad \xFF byte";
  presence->SetActivity(activity);
  ASSERT_TRUE(discord.WaitForFrames(2, kWait));

  const Json sent = Json::parse(discord.Frames()[1].payload, nullptr, false);
  ASSERT_FALSE(sent.is_discarded());
  EXPECT_EQ(sent["args"]["activity"]["details"], std::string(127, 'x'));
  EXPECT_EQ(sent["args"]["activity"]["state"], "bad \xEF\xBF\xBD byte");
}

TEST_F(DiscordPresenceTest, AnotherApplicationIdReconnectsWithANewHandshakeFirst) {
  FakeDiscord discord(Prefix(), kSlot);
  auto presence = Presence();
  presence->SetActivity(Activity("one", "111"));
  ASSERT_TRUE(discord.WaitForFrames(2, kWait));
  presence->SetActivity(Activity("two", "222"));
  ASSERT_TRUE(discord.WaitForFrames(4, kWait));
  presence->SetActivity(Activity("three", "222"));
  ASSERT_TRUE(discord.WaitForFrames(5, kWait));

  const std::vector<FakeDiscordFrame> frames = discord.Frames();
  ExpectFrame(frames[0], 1, 0, Handshake("111"));
  ExpectFrame(frames[1], 1, 1, SetActivity(R"({"details":"one"})", "1"));
  ExpectFrame(frames[2], 2, 0, Handshake("222"));
  ExpectFrame(frames[3], 2, 1, SetActivity(R"({"details":"two"})", "2"));
  ExpectFrame(frames[4], 2, 1, SetActivity(R"({"details":"three"})", "3"));
}

TEST_F(DiscordPresenceTest, AClearWhileNotConnectedSendsNothing) {
  FakeDiscord discord(Prefix(), kSlot);
  auto presence = Presence(50ms);
  presence->ClearActivity();
  // Several rounds of the worker go by without a connection.
  EXPECT_FALSE(discord.WaitForConnections(1, 400ms));
  presence.reset();
  EXPECT_TRUE(discord.Frames().empty());
}

TEST_F(DiscordPresenceTest, OnlyTheLatestPresenceIsSent) {
  FakeDiscord discord(Prefix(), kSlot, FakeDiscordMode::Stall);
  auto presence = Presence(60s, 2s);
  presence->SetActivity(Activity("first"));
  ASSERT_TRUE(discord.WaitForFrames(1, kWait));  // the worker waits on the handshake's answer meanwhile
  presence->ClearActivity();
  presence->SetActivity(Activity("latest"));
  discord.SetMode(FakeDiscordMode::Accept);
  ASSERT_TRUE(discord.WaitForFrames(3, kWait));
  presence.reset();
  ASSERT_TRUE(discord.WaitForFrames(4, kWait));

  const std::vector<FakeDiscordFrame> frames = discord.Frames();
  ASSERT_EQ(frames.size(), 4u);
  ExpectFrame(frames[1], 2, 0, Handshake(std::string(DefaultDiscordApplicationId())));
  ExpectFrame(frames[2], 2, 1, SetActivity(R"({"details":"latest"})", "1"));
  EXPECT_EQ(frames[3].opcode, 2u);
}

TEST_F(DiscordPresenceTest, AServerThatStartsLateIsServedWithinOneInterval) {
  constexpr auto kInterval = 500ms;
  auto presence = Presence(kInterval);
  presence->SetActivity(Activity("waiting"));
  std::this_thread::sleep_for(100ms);  // the first attempt finds no pipe

  const auto started = FakeDiscord::Clock::now();
  FakeDiscord discord(Prefix(), kSlot);
  ASSERT_TRUE(discord.WaitForFrames(2, kWait));
  EXPECT_LE(discord.ConnectionTimes()[0] - started, kInterval + 300ms);
  EXPECT_EQ(discord.Frames()[1].payload, SetActivity(R"({"details":"waiting"})", "1"));
}

TEST_F(DiscordPresenceTest, AHandshakeRefusedOrHungUpIsHandshakeFailedAndTriedAgainNextRound) {
  for (const FakeDiscordMode mode : {FakeDiscordMode::Refuse, FakeDiscordMode::Close}) {
    SCOPED_TRACE(static_cast<int>(mode));
    FakeDiscord discord(Prefix(), kSlot, mode);
    auto presence = Presence(200ms);
    presence->SetActivity(Activity("x"));
    ASSERT_TRUE(discord.WaitForConnections(2, kWait));
    presence.reset();
    for (const FakeDiscordFrame& frame : discord.Frames()) EXPECT_EQ(frame.opcode, 0u);
    EXPECT_TRUE(Logged("[discord] handshake failed"));
  }
}

TEST_F(DiscordPresenceTest, DroppedSendsAreRetriedOnceAtOnceThenAtTheInterval) {
  constexpr auto kInterval = 500ms;
  FakeDiscord discord(Prefix(), kSlot, FakeDiscordMode::Drop);
  auto presence = Presence(kInterval);
  presence->SetActivity(Activity("dropped"));
  ASSERT_TRUE(discord.WaitForConnections(4, kWait));
  const std::vector<FakeDiscord::Clock::time_point> times = discord.ConnectionTimes();
  EXPECT_LT(times[1] - times[0], kInterval);
  EXPECT_GE(times[2] - times[1], kInterval - 50ms);
  EXPECT_GE(times[3] - times[2], kInterval - 50ms);

  // Once Discord answers again, the presence arrives at the next round.
  EXPECT_FALSE(Logged(R"([discord] status: {"details":"dropped"})"));
  discord.SetMode(FakeDiscordMode::Accept);
  EXPECT_TRUE(WaitLogged(R"([discord] status: {"details":"dropped"})"));
}

TEST_F(DiscordPresenceTest, AStalledDiscordCannotHoldStop) {
  FakeDiscord discord(Prefix(), kSlot, FakeDiscordMode::Stall);
  auto presence = Presence(60s, 300ms);
  presence->SetActivity(Activity("stalled"));
  ASSERT_TRUE(discord.WaitForFrames(1, kWait));  // the handshake is in; its answer never comes
  const auto before = std::chrono::steady_clock::now();
  presence.reset();
  EXPECT_LT(std::chrono::steady_clock::now() - before, 3s);
  EXPECT_TRUE(Logged("[discord] handshake failed"));
}

TEST_F(DiscordPresenceTest, AnErrorReplyIsLoggedWithItsFirst300Bytes) {
  FakeDiscord discord(Prefix(), kSlot, FakeDiscordMode::Error);
  discord.SetErrorMessage(std::string(400, 'm'));
  auto presence = Presence();
  presence->SetActivity(Activity("err"));
  ASSERT_TRUE(discord.WaitForFrames(2, kWait));
  presence.reset();  // the log lines are written before the close frame

  const std::string reply = R"({"cmd":"SET_ACTIVITY","data":{"code":4000,"message":")" + std::string(400, 'm') +
                            R"("},"evt":"ERROR","nonce":"1"})";
  EXPECT_TRUE(Logged(R"([discord] status: {"details":"err"})"));
  EXPECT_TRUE(Logged("[discord] " + reply.substr(0, 300)));
}

}  // namespace
}  // namespace qor
