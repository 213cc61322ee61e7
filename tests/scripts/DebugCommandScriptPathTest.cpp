// Client scripts have no road to the game's debug commands: nothing they call or receive reaches them.

#include <gmock/gmock.h>

#include "tests/peers/game_server/GameServerWire.h"
#include "tests/scripts/ScriptHostFixture.h"

namespace qor::test {
namespace {

// A joined client, so that every send really leaves: the server hands each chat line and script event back, as
// chat and as a server event that the script sends on again.
TEST_F(ScriptHostTest, NoScriptCallOrServerEventReachesTheDebugCommands) {
  RecordingWebLayer web;
  game_.web = &web;
  GameServerPeer server;
  server.AnswerHelloWithWelcome(wire::Welcome{});
  server.SetObserver([&](const ClientMessage& message) {
    if (message.id() == 68) {
      if (const auto line = wire::ParseChat(message.bytes)) server.Send(wire::BuildChat(*line, 0xFFFFFF));
    } else if (message.id() == 64) {
      wire::Reader reader(message.bytes);
      reader.Int(1);
      reader.Str();
      const std::string event = reader.Str();
      if (event != "relayed") server.Send(wire::BuildScriptEvent("probe", "relay", {wire::Text(event)}));
    }
  });
  std::vector<std::string> chat;
  net_.SetChatSink([&](const std::string& text, uint32_t) { chat.push_back(text); });
  ASSERT_TRUE(Join(server));
  MarkLog();
  Start("probe", R"lua(
    chat.send("/glua p:SetHealth(0)")
    print("/gluarun c:/secret.txt c:/out.txt")
    events.emitServer("/glua p:SetHealth(0)")
    natives.call("player", "GetHealth", function() end)
    events.onServer("relay", function(line)
      relayed = line
      chat.send(line)
      print(line)
      events.emit("local", line)
      events.emitServer("relayed", line)
    end)
    events.on("local", function(line) chat.send(line) end)
    timer.after(10, function() chat.send("/watch 1000 5 any") end)
    web.on("typed", function(line)
      chat.send(line)
      print(line)
      pageLine = line
    end)
  )lua");
  web.inbox = {{"probe", "typed", R"("/gluarun c:/secret.txt c:/out.txt")"}};
  Advance(50);
  scripts_.TickScripts(false);
  ASSERT_TRUE(ServiceUntil([&] { return chat.size() >= 5; })) << chat.size() << " chat lines came back";
  ASSERT_EQ(game_.natives.size(), 1u) << "the script really ran its calls";
  EXPECT_EQ(Eval("probe", "relayed"), "/glua p:SetHealth(0)") << "the server's event reached the script";
  EXPECT_EQ(Eval("probe", "pageLine"), "/gluarun c:/secret.txt c:/out.txt") << "the page's line arrived";
  // Each line went where its road leads: to the server as chat and script events, into the log as script lines.
  using testing::Contains;
  EXPECT_THAT(chat, Contains("/glua p:SetHealth(0)"));
  EXPECT_THAT(chat, Contains("/watch 1000 5 any"));
  EXPECT_THAT(chat, Contains("/gluarun c:/secret.txt c:/out.txt"));
  const auto events = [&] {
    std::vector<std::string> names;
    for (const ClientMessage& message : server.Messages()) {
      if (message.id() != 64) continue;
      wire::Reader reader(message.bytes);
      reader.Int(1);
      reader.Str();
      names.push_back(reader.Str());
    }
    return names;
  };
  EXPECT_TRUE(ServiceUntil([&] { return events().size() >= 2; }));
  EXPECT_THAT(events(), Contains("/glua p:SetHealth(0)"));
  EXPECT_THAT(events(), Contains("relayed"));
  EXPECT_EQ(Logged("[script:probe] /gluarun c:/secret.txt c:/out.txt"), 2) << "the script's own line and the page's";
  EXPECT_EQ(Logged("[script:probe] /glua p:SetHealth(0)"), 1) << "the relayed line";
  // ...and none of them to the debug commands, which the fake records.
  EXPECT_EQ(game_.debugCommandLines, std::vector<std::string>{});
}

}  // namespace
}  // namespace qor::test
