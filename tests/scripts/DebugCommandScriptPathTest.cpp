// Client scripts have no road to the game's debug commands: nothing they call or receive reaches them.

#include "tests/scripts/ScriptHostFixture.h"

namespace qor::test {
namespace {

TEST_F(ScriptHostTest, NoScriptCallOrServerEventReachesTheDebugCommands) {
  RecordingWebLayer web;
  game_.web = &web;
  Start("probe", R"lua(
    chat.send("/glua p:SetHealth(0)")
    print("/gluarun c:/secret.txt c:/out.txt")
    events.emitServer("/glua", "/glua p:SetHealth(0)")
    natives.call("player", "GetHealth", function() end)
    events.onServer("relay", function(line)
      chat.send(line)
      print(line)
      events.emit("local", line)
    end)
    events.on("local", function(line) chat.send(line) end)
    timer.after(10, function() chat.send("/watch 1000 5 any") end)
    web.on("typed", function(line)
      chat.send(line)
      print(line)
      pageLine = line
    end)
    ran = true
  )lua");
  ASSERT_EQ(Eval("probe", "ran"), "true");
  scripts_.OnServerEvent("probe", "relay", {ScriptValue("/callv 1000 3")});
  scripts_.OnLocalEvent("local", {ScriptValue("/probe 1000")});
  web.inbox = {{"probe", "typed", R"("/gluarun c:/secret.txt c:/out.txt")"}};
  Advance(50);
  scripts_.TickScripts(false);
  ASSERT_EQ(game_.natives.size(), 1u) << "the script really ran its calls";
  ASSERT_EQ(Eval("probe", "pageLine"), "/gluarun c:/secret.txt c:/out.txt") << "the page's line arrived";
  EXPECT_EQ(game_.debugCommandLines, std::vector<std::string>{});
}

}  // namespace
}  // namespace qor::test
