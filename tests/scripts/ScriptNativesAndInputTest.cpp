// natives, physics, keys, hud and camera through a real Lua state and the recording game; the
// game's answers come from another thread, as the logic thread gives them.

#include <cmath>
#include <limits>
#include <numbers>
#include <thread>

#include "client/scripts/ScreenProjection.h"
#include "tests/scripts/ScriptHostFixture.h"

namespace qor::test {
namespace {

// Lists every argument of a callback call as text, one call in parentheses.
constexpr char kRecorder[] = R"lua(
  log = ""
  function record(...)
    local parts = {}
    for i = 1, select("#", ...) do parts[i] = tostring(select(i, ...)) end
    log = log .. "(" .. table.concat(parts, ",") .. ")"
  end
)lua";

template <typename F>
void OnLogicThread(F&& f) {
  std::thread thread(std::forward<F>(f));
  thread.join();
}

TEST_F(ScriptHostTest, NativeCallsAnswerOnceToTheRunThatAsked) {
  Start("n", std::string(kRecorder) + R"(
    natives.call("player", "GetHealth", record)
    natives.call(natives.ped(12.9), "SetPos", {x = 1, y = 2, z = 3}, "a", 7, record)
    natives.call("game.hud", "Show", true)
    natives.call("player", "Bad", 1, print, 2)
    natives.call("player", "Fails")
  )");
  ASSERT_EQ(game_.natives.size(), 4u);  // the one with a function among its values never went
  EXPECT_EQ(game_.natives[0].args.size(), 0u);
  EXPECT_EQ(game_.natives[1].target, "ped:12");
  EXPECT_EQ(game_.natives[1].args.size(), 3u);
  EXPECT_EQ(game_.natives[2].function, "Show");
  EXPECT_EQ(Logged("[script:n] natives.call Bad: can't send a function"), 1);

  MarkLog();
  OnLogicThread([&] {
    game_.natives[1].reply(false, "no such function");  // answered out of order
    game_.natives[0].reply(true, "[55.5,\"x\"]");
    game_.natives[0].reply(true, "[1]");  // a second answer finds no callback
    game_.natives[2].reply(false, "hidden");
  });
  EXPECT_EQ(Logged("[script:n] natives.call Show: hidden"), 1);  // no callback: logged
  EXPECT_EQ(Eval("n", "log"), "");                               // callbacks wait for the tick
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("n", "log"), "(false,no such function)(true,55.5,x)");
  EXPECT_EQ(Eval("n", "natives.vehicle(-3.7) .. natives.ped(2^70)"), "vehicle:-3ped:9223372036854775807");
}

TEST_F(ScriptHostTest, ResultsNeverReachARestartedResource) {
  Start("r", std::string(kRecorder) + R"(natives.call("player", "A", record))");
  Start("r", std::string(kRecorder) + R"(natives.call("player", "B", record))");  // the same number, 1
  ASSERT_EQ(game_.natives.size(), 2u);
  OnLogicThread([&] { game_.natives[0].reply(true, "[\"old run\"]"); });
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("r", "log"), "");
  game_.natives[1].reply(true, "[\"this run\"]");
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("r", "log"), "(true,this run)");
}

TEST_F(ScriptHostTest, RayCasts) {
  Start("ray", std::string(kRecorder) + R"(
    physics.raycast(0, 0, 0, 1, 1, 1, record)
    physics.raycast(0, 0, 0, 1, 1, 1, record)
    physics.raycast(0, 0, 0, 1, 1, 1, record)
    noCallback = pcall(physics.raycast, 0, 0, 0, 1, 1, 1)
  )");
  ASSERT_EQ(game_.rays.size(), 3u);
  OnLogicThread([&] {
    game_.rays[0](std::nullopt);
    client::IGame::RayHit ground;
    ground.position = {1, 2, 3};
    ground.normal = {0, 0, 1};
    ground.distance = 4;
    game_.rays[1](ground);
    ground.kind = "player";
    ground.id = 3;
    game_.rays[2](ground);
  });
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("ray", "log"),
            "(false)(true,1.0,2.0,3.0,0.0,0.0,1.0,4.0)(true,1.0,2.0,3.0,0.0,0.0,1.0,4.0,player,3.0)");
  EXPECT_EQ(Eval("ray", "noCallback"), "false");
}

TEST_F(ScriptHostTest, KeysByName) {
  MarkLog();
  Start("k", R"(
    log = ""
    keys.on("f5", function() log = log .. "d" end)
    keys.onUp("F5", function() log = log .. "u" end)
    keys.on("Hyper", function() end)
    keys.onUp("", function() end)
  )");
  EXPECT_EQ(Logged("[script:k] keys.on: unknown key 'Hyper'"), 1);
  EXPECT_EQ(Logged("[script:k] keys.onUp: unknown key ''"), 1);
  down_ = {0x74};
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("k", "log"), "d");
  EXPECT_EQ(Eval("k", "keys.isDown('F5')"), "true");
  scripts_.TickScripts(true);  // console open: up, and polling says up
  EXPECT_EQ(Eval("k", "log .. tostring(keys.isDown('f5'))"), "dufalse");
  foreground_ = false;
  scripts_.TickScripts(false);
  EXPECT_EQ(Eval("k", "keys.isDown('F5')"), "false");
}

TEST_F(ScriptHostTest, HudPartsAreOneSharedMask) {
  MarkLog();
  Start("a", R"(hud.setVisible("radar", false); hud.setVisible("timer", false))");
  Start("b", R"(
    hud.setVisible("radar", true)
    hud.setVisible("Radar", false)
    radar = hud.isVisible("radar")
    timer = hud.isVisible("timer")
    unknown = hud.isVisible("nothing")
  )");
  EXPECT_EQ(game_.calls,
            (std::vector<std::string>{"SetScriptHudHidden 1", "SetScriptHudHidden 129", "SetScriptHudHidden 128"}));
  EXPECT_EQ(Logged("[script:b] hud.setVisible: unknown part 'Radar'"), 1);
  EXPECT_EQ(Eval("b", "radar") + Eval("b", "timer") + Eval("b", "unknown"), "truefalsetrue");
  scripts_.OnStopAll();
  EXPECT_EQ(game_.calls.back(), "SetScriptHudHidden 0");
}

TEST_F(ScriptHostTest, CameraPlacements) {
  Start("c", R"(
    camera.attachToPlayer({1, 2, 3}, {x = 1, y = 2, z = 3})
    camera.attachToPlayer({x = "no", 4, 5, 6}, {}, 2)
    camera.focusPlayer()
    camera.focusPlayer({distance = 3, side = "left", time = 0})
    camera.lookFrom({0, 0, 0}, {1, 1, 1})
    camera.reset()
    badVector = pcall(camera.attachToPlayer, 1, {})
  )");
  game_.inWorld = true;
  game_.local.position = {10, 20, 1};
  game_.local.heading = std::numbers::pi_v<float> / 2;
  Eval("c", "camera.lookFrom({10, 25, 3}, {12, 20, 1}, 1)");
  const std::vector<std::string> want{
      "SetCameraOnPlayer (1,2,3) (1,2,3) 0.5",
      "SetCameraOnPlayer (4,5,6) (0,0,0) 2",
      "SetCameraOnPlayer (0,1.2,1.65) (0,0,1.6) 0.5",
      "SetCameraOnPlayer (0,3,1.65) (0,0,1.6) 0",
      "ResetCamera",
      "SetCameraOnPlayer (5,-2.18557e-07,2) (-8.74228e-08,-2,0) 1",
  };
  EXPECT_EQ(game_.calls, want);
  EXPECT_EQ(Eval("c", "badVector"), "false");
}

CameraData TiltedCamera() {
  CameraData camera;
  camera.position = {10, -4, 2};
  const double a = 0.6;  // turned about z
  camera.right = {static_cast<float>(std::cos(a)), static_cast<float>(std::sin(a)), 0};
  camera.forward = {static_cast<float>(-std::sin(a)), static_cast<float>(std::cos(a)), 0};
  camera.up = {0, 0, 1};
  camera.tanHalfFov = 0.7f;
  camera.tanHalfFovOverAspect = 0.7f / (16.0f / 9.0f);
  return camera;
}

TEST(ScreenProjection, RoundTripsAndLimits) {
  const CameraData camera = TiltedCamera();
  const Vec3& f = camera.forward;
  const Vec3 ahead{camera.position.x + 0.1f * f.x, camera.position.y + 0.1f * f.y, camera.position.z};
  const auto centre = client::WorldToScreen(camera, ahead, 1920, 1080);
  ASSERT_TRUE(centre);
  EXPECT_NEAR(centre->x, 960, 1e-3);
  EXPECT_NEAR(centre->y, 540, 1e-3);
  EXPECT_FALSE(client::WorldToScreen(camera, camera.position, 1920, 1080));  // nearer than 0.1 m
  EXPECT_FALSE(client::WorldToScreen(camera, {camera.position.x - f.x, camera.position.y - f.y, 2}, 1920, 1080));

  const auto ten = client::ScreenToWorld(camera, 960, 540, 10, 1920, 1080);
  ASSERT_TRUE(ten);
  EXPECT_NEAR(ten->x, camera.position.x + 10 * f.x, 1e-4);
  EXPECT_NEAR(ten->y, camera.position.y + 10 * f.y, 1e-4);
  EXPECT_FALSE(client::ScreenToWorld(camera, 1, 1, 1, 0, 1080));

  for (const auto& [x, y, distance] :
       {std::tuple{0.0f, 0.0f, 5.0f}, {1919.0f, 300.0f, 40.0f}, {700.0f, 1079.0f, 2.0f}}) {
    const auto world = client::ScreenToWorld(camera, x, y, distance, 1920, 1080);
    ASSERT_TRUE(world);
    const auto back = client::WorldToScreen(camera, *world, 1920, 1080);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x, x, 1e-2);
    EXPECT_NEAR(back->y, y, 1e-2);
    EXPECT_NEAR(back->distance, distance, 1e-3);
  }
}

TEST(ScreenProjection, BrokenCamerasAndNumbersGiveNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const CameraData good = TiltedCamera();
  const Vec3 ahead{good.position.x + 10 * good.forward.x, good.position.y + 10 * good.forward.y, good.position.z};
  std::vector<CameraData> broken(4, good);
  broken[0].right.x = nan;
  broken[1].position.y = nan;
  broken[2].up.z = inf;
  broken[3] = CameraData{};
  for (size_t i = 0; i < broken.size(); ++i) {
    EXPECT_FALSE(client::WorldToScreen(broken[i], ahead, 1920, 1080)) << i;
    EXPECT_FALSE(client::ScreenToWorld(broken[i], 100, 700, 10, 1920, 1080)) << i;
  }
  CameraData noAngle = good;
  noAngle.tanHalfFov = 0;
  EXPECT_FALSE(client::WorldToScreen(noAngle, ahead, 1920, 1080));
  EXPECT_FALSE(client::WorldToScreen(good, {nan, 0, 0}, 1920, 1080));
  EXPECT_FALSE(client::WorldToScreen(good, {-3e38f, 3e38f, 0}, 1920, 1080));  // farther than a float holds
  for (const auto& [x, distance] : {std::pair{nan, 10.0f}, {960.0f, nan}, {960.0f, inf}})
    EXPECT_FALSE(client::ScreenToWorld(good, x, 540, distance, 1920, 1080)) << x << " " << distance;
}

TEST_F(ScriptHostTest, CameraQueriesNeedACameraAndADisplay) {
  Start("q", "");
  EXPECT_EQ(Eval("q", "camera.getPosition()"), "nil");
  game_.camera = TiltedCamera();
  EXPECT_EQ(Eval("q", "math.abs(select(2, camera.getDirection()) - math.cos(0.6)) < 1e-6"), "true");
  EXPECT_EQ(Eval("q", "camera.getPosition()"), "10.0");
  // No overlay context in this test program: no display to project onto.
  EXPECT_EQ(Eval("q", "camera.worldToScreen(0, 100, 2)"), "nil");
  EXPECT_EQ(Eval("q", "camera.screenToWorld(10, 10)"), "nil");
}

}  // namespace
}  // namespace qor::test
