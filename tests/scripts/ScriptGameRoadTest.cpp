// End to end: the launcher starts the stand-in game program with the client library and a test game server
// set; the server's client script calls the game through natives, rays and the camera, and the game's answers
// come back to the server as the script's events. The game's own frame then shows the script's label and window.

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "StandinRender.h"
#include "launcher/LaunchGame.h"
#include "tests/peers/game_server/GameServerPeer.h"
#include "tests/peers/game_server/GameServerScriptEvents.h"
#include "tests/road/RoadProcess.h"
#include "tests/road/ScreenshotLaunch.h"
#include "tests/road/StoredPng.h"
#include "tests/support/Occurrences.h"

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
      labels.attach(id, "hello Tommy", {color = "#00ff00"})
    end
  end
end)
ui.onDraw(function()
  ui.window("Mode", {x = 0, y = 0, width = 300, height = 200}, function() ui.button("Ready", 120) end)
end)
)";

constexpr uint32_t kClear = STANDIN_CLEAR_RED << 16 | STANDIN_CLEAR_GREEN << 8 | STANDIN_CLEAR_BLUE;
constexpr int kShots = 20;
constexpr int kShotEvery = 60;  // frames

// Pixels of the label's colour: its glyphs' inner pixels.
int LabelPixels(const test::Png& png) {
  int n = 0;
  for (uint32_t y = 0; y < png.height; ++y) {
    for (uint32_t x = 0; x < png.width; ++x) {
      const uint32_t p = png.At(x, y);
      n += (p >> 16 & 0xFF) <= 0x20 && (p >> 8 & 0xFF) >= 0xF0 && (p & 0xFF) <= 0x20 ? 1 : 0;
    }
  }
  return n;
}

// The script's window covers its corner of the screen, darker than the game behind it; the rest is the game.
bool WindowShown(const test::Png& png) {
  const float scale = static_cast<float>(png.height) / 1080.0f;
  const uint32_t inside = png.At(static_cast<uint32_t>(150 * scale), static_cast<uint32_t>(150 * scale));
  const uint32_t outside = png.At(static_cast<uint32_t>(450 * scale), static_cast<uint32_t>(150 * scale));
  return inside != kClear && (inside >> 16 & 0xFF) < 0x40 && (inside >> 8 & 0xFF) < 0x40 && (inside & 0xFF) < 0x60 &&
         outside == kClear;
}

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
  const test::ScreenshotPlan plan = test::PlanScreenshots(f, kShots, kShotEvery);
  const std::vector<std::filesystem::path>& shots = plan.shots;
  const launcher::LaunchResult r = test::LaunchForScreenshots(f, server.port(), plan);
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
  // The server's own entity natives on Tommy: kept per key, run on his character; a name that is no
  // function name never reaches the game's Lua.
  w::Bytes look;
  look.U8(35).U8(1).U32(2).Str("look").Str("GetPos");
  w::PutValues(look, {w::Text("\"); broken = true --")});
  w::Bytes bad;
  bad.U8(35).U8(1).U32(2).Str("bad").Str("GetPos()--");
  w::PutValues(bad, {});
  ASSERT_TRUE(server.Send(look.data));
  ASSERT_TRUE(server.Send(bad.data));
  EXPECT_TRUE(test::WaitForText(f.gameExe.parent_path() / "standin_calls.log", "lua qor_ped_1:GetPos()", 20s));
  EXPECT_TRUE(
      test::WaitForText(f.clientLog, "[client] native GetPos()-- on ped:2: not a function name: GetPos()--", 20s));

  // What the game's side saw: the calls in its Lua, the ray through its physics, the camera moved.
  const std::string calls = test::ReadWholeFile(f.gameExe.parent_path() / "standin_calls.log");
  for (const char* line : {"lua qor_ped_1:GetHealth()", "lua player:GetGuid()", "physics ray hits at 1000 cm",
                           "camera locked on the player at (-150000, 29700, 365) cm"})
    EXPECT_NE(calls.find(line), std::string::npos) << line;
  EXPECT_EQ(calls.find("GetPos()--"), std::string::npos);
  EXPECT_TRUE(server.ChannelFaults().empty());

  // The game's frame once the camera looks at Tommy: the label over him and the script's window.
  const auto shotsTaken = [&] { return test::Occurrences(test::ReadWholeFile(f.gameLog), "screenshot written"); };
  const int first = shotsTaken() + 1;
  bool shown = false;
  int label = 0;
  for (int n = first; n <= kShots && !shown; ++n) {
    if (!server.WaitUntil([&] { return shotsTaken() >= n; }, 20s)) break;
    const test::Png frame = test::ReadStoredPng(test::ReadWholeFile(shots[n - 1]));
    if (frame.width < 600) continue;
    label = LabelPixels(frame);
    shown = label > 30 && WindowShown(frame);
  }
  EXPECT_TRUE(shown) << "label pixels " << label << "\n" << test::ReadWholeFile(f.gameLog);
}

}  // namespace
}  // namespace qor
