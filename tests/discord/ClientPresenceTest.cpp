// The client library's code path to the Discord client: a server's presence message, through the
// network client and the product's presence sink, over a real named pipe.

#include <gtest/gtest.h>
#include <windows.h>

#include <nlohmann/json.hpp>

#include "client/net/NetClient.h"
#include "client/runtime/DiscordPresenceSink.h"
#include "tests/peers/fake_discord/FakeDiscord.h"
#include "tests/support/NullGame.h"

namespace qor::client {
namespace {

using namespace std::chrono_literals;

void Str(std::string& out, const std::string& text) {
  out.push_back(static_cast<char>(text.size() & 0xFF));
  out.push_back(static_cast<char>(text.size() >> 8));
  out += text;
}

TEST(ClientPresence, AServersPresenceReachesDiscord) {
  const std::string prefix = R"(\\.\pipe\qor-client-test-)" + std::to_string(GetCurrentProcessId()) + "-ipc-";
  test::FakeDiscord discord(prefix, 3);
  DiscordPresenceSink sink(prefix);
  test::NullGame game;
  NetClient net(&game, "Vito", &sink);

  std::string message(1, static_cast<char>(39));
  for (const char* text : {"123456", "Racing", "Lap 2 of 3", "", "", "", ""}) Str(message, text);
  message.push_back(1);
  Str(message, "Join");
  Str(message, "https://example.org/join");
  net.HandlePacket(reinterpret_cast<const uint8_t*>(message.data()), message.size());

  ASSERT_TRUE(discord.WaitForFrames(2, 5s));
  const auto frames = discord.Frames();
  EXPECT_EQ(nlohmann::json::parse(frames[0].payload)["client_id"], "123456");
  const auto activity = nlohmann::json::parse(frames[1].payload)["args"]["activity"];
  EXPECT_EQ(activity["details"], "Racing");
  EXPECT_EQ(activity["state"], "Lap 2 of 3");
  EXPECT_EQ(activity["assets"]["large_image"], "logo");
  ASSERT_EQ(activity["buttons"].size(), 2u);  // the server's, then the product's site
  EXPECT_EQ(activity["buttons"][0]["label"], "Join");
}

}  // namespace
}  // namespace qor::client
