// End to end: the launcher starts the stand-in game program with the client library and a test game server
// set; the server's client script calls the game through natives, rays and the camera, and the game's answers
// come back to the server as the script's events.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launcher/LaunchGame.h"
#include "shared/Settings.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/peers/game_server/GameServerScriptEvents.h"
#include "tests/road/RoadProcess.h"

namespace qor {
namespace {

namespace w = qor::test::wire;
using namespace std::chrono_literals;

// Once the other player is in the world, ask the game about it and report every answer.
const std::string kScript = R"(
local asked = false
timer.every(100, function()
  for _, id in ipairs(players.all()) do
    if not asked and id ~= player.id() and players.isStreamed(id) then
      asked = true
      natives.call(natives.ped(id), "GetHealth", function(ok, health) events.emitServer("native", ok, health) end)
      natives.call("player", "GetGuid", function(ok, guid) events.emitServer("guid", ok, guid) end)
      natives.call("game.hud", "1abc", function(ok, text) events.emitServer("refused", ok, text) end)
      local x, y, z = players.getPosition(id)
      physics.raycast(x, y + 0.5, z + 10, x, y + 0.5, z - 10, function(hit, hx, hy, hz, nx, ny, nz, d, kind, hitId)
        events.emitServer("ray", hit, hz, d, kind, hitId)
      end)
      camera.focusPlayer({distance = -3})
      timer.after(300, function() events.emitServer("camera", camera.getPosition()) end)
    end
  end
end)
)";

TEST(ScriptGameRoad, TheServersScriptCallsTheGameAndTheAnswersComeBack) {
  test::GameServerPeer server;
  ASSERT_NE(server.port(), 0);
  server.AnswerHelloWithWelcome(w::Welcome{});
  // Tommy stands on the ground 10 m north of where the stand-in's free ride puts the player (-1500, 300, 2).
  const std::vector<uint8_t> tommy = w::BuildPlayerStates({{2, w::Quantised(-15000, 3100, 0)}});
  server.SetAfterWelcome(
      {w::BuildResourceCount(1, static_cast<uint32_t>(kScript.size())), w::BuildPlayerJoined(2, "Tommy"), tommy});
  server.ServeResource("mode", {{"client.lua", kScript, true}});

  test::LauncherFolder f(test::BuiltFile(QOR_CLIENT_DLL));
  WriteIniString(f.ini.wstring(), "server", "host", "127.0.0.1");
  WriteIniString(f.ini.wstring(), "server", "port", std::to_string(server.port()));
  SetEnvironmentVariableW(L"QOR_STANDIN_RUN_MS", L"60000");
  const launcher::LaunchResult r = launcher::LaunchGame(f.gameExe.wstring(), f.client.wstring());
  test::GameProcess game(r.processId);
  ASSERT_TRUE(r.ok) << r.error;

  const auto events = [&] {
    std::vector<std::string> lines;
    for (const test::ClientMessage& m : server.Messages())
      if (const auto line = w::DescribeScriptEvent(m.bytes)) lines.push_back(*line);
    return lines;
  };
  const auto answered = [&](const std::string& event) {
    for (const std::string& line : events())
      if (line.rfind("'" + event + "' from mode:", 0) == 0) return line;
    return std::string();
  };
  auto lastState = std::chrono::steady_clock::now();
  ASSERT_TRUE(server.WaitUntil(
      [&] {
        // Tommy's state again now and then, as a server sends it.
        if (std::chrono::steady_clock::now() - lastState > 200ms) {
          lastState = std::chrono::steady_clock::now();
          server.Send(tommy, 1);
        }
        for (const char* event : {"native", "guid", "refused", "ray", "camera"})
          if (answered(event).empty()) return false;
        return true;
      },
      60s))
      << test::ReadWholeFile(f.clientLog);

  EXPECT_EQ(answered("native"), "'native' from mode: true, 720");
  EXPECT_EQ(answered("guid"), "'guid' from mode: true, 7001");
  EXPECT_EQ(answered("refused"), "'refused' from mode: false, \"not a function name: 1abc\"");
  EXPECT_EQ(answered("ray"), "'ray' from mode: true, 0, 10, \"player\", 2");
  EXPECT_EQ(answered("camera").rfind("'camera' from mode: -1500, 297, 3.6", 0), 0u) << answered("camera");
  // What the game's side saw: the calls in its Lua, the ray through its physics, the camera moved.
  const std::string calls = test::ReadWholeFile(f.gameExe.parent_path() / "standin_calls.log");
  for (const char* line : {"lua qor_ped_1:GetHealth()", "lua player:GetGuid()", "physics ray hits at 1000 cm",
                           "camera locked on the player at (-150000, 29700, 365) cm"})
    EXPECT_NE(calls.find(line), std::string::npos) << line;
  EXPECT_TRUE(server.ChannelFaults().empty());
}

}  // namespace
}  // namespace qor
