// What the stand-in's world does with what the bridge hands it, as the game does: a heading or a rotation turns
// the entity's matrix, and the main camera follows the local player while no script holds it.

#include <imgui.h>

#include <cmath>
#include <optional>

#include "client/game/engine/EngineAccess.h"
#include "client/runtime/overlay/WorldText.h"
#include "tests/bridge/StandinFixture.h"
#include "tests/support/HeadlessImGui.h"

namespace qor::test {
namespace {

constexpr int64_t kMs = 1'000'000;
constexpr uint64_t kBench = 0x8a3c55d00e17b2f4ull;

class StandinWorldTest : public StandinTest {
 protected:
  void Ready() {
    standin::StandinOptions options;
    options.props = {{kBench, {-1490.f, 305.f, 1.f}}};
    Start(options);
    standin->StartNewGame();
    ASSERT_TRUE(TickUntilReady());
    player = static_cast<uint8_t*>(standin->Player());
    ASSERT_NE(player, nullptr);
  }
  static float Heading(uint8_t* entity) {
    const float* m = standin::StandinGame::MatrixOf(entity);
    return std::atan2(-m[1], m[5]);
  }
  CameraData Camera() {
    CameraData camera;
    EXPECT_TRUE(game->GetCamera(camera));
    return camera;
  }
  uint8_t* player = nullptr;
};

TEST_F(StandinWorldTest, AHeadingOrARotationGivenComesBackFromTheMatrix) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  game->SetLocalPosition({-1490, 310, 2}, 1.2f);
  PlayerStateData bob;
  bob.position = {-1495, 300, 2};
  bob.heading = -2.0f;
  game->SpawnRemotePlayer(2, "Bob", bob);
  game->SpawnObject(1, "8a3c55d00e17b2f4", {-1485, 300, 1}, Quat{0, 0, std::sin(0.35f), std::cos(0.35f)});
  Ticks(3, 50 * kMs);
  uint8_t* bobs = standin->FindNamed("qor_ped_1");
  ASSERT_NE(bobs, nullptr);
  ASSERT_EQ(standin->MadeProps().size(), 1u);

  EXPECT_NEAR(game->GetLocalPlayerState().heading, 1.2f, 1e-5f) << "the local player, as the server set him";
  EXPECT_NEAR(Heading(bobs), -2.0f, 1e-5f) << "a remote character, as its state says";
  EXPECT_NEAR(standin->MadeProps()[0].heading, 0.7f, 1e-5f) << "an object, as the server turned it";
  // Moving leaves him turned.
  ASSERT_TRUE(client::SetPosition(player, Vec3{-1480, 300, 2}));
  const PlayerStateData moved = game->GetLocalPlayerState();
  EXPECT_EQ(moved.position.x, -1480.0f);
  EXPECT_NEAR(moved.heading, 1.2f, 1e-5f);
}

TEST_F(StandinWorldTest, TheCameraFollowsThePlayerSoOneBesideHimGetsANameplate) {
  ASSERT_NO_FATAL_FAILURE(Ready());
  // The local player stands at (-1500, 300) facing north; Bob stands 2 m to his right, a metre ahead.
  PlayerStateData bob;
  bob.position = {-1498, 301, 2};
  game->SpawnRemotePlayer(2, "Bob", bob);
  Ticks(3, 50 * kMs);
  ASSERT_TRUE(game->GetRemotePlayerPosition(2).has_value());
  CameraData camera = Camera();
  EXPECT_NEAR(camera.position.x, -1500, 1e-3);
  EXPECT_LT(camera.position.y, 297) << "behind him";
  EXPECT_GT(camera.forward.y, 0.95f) << "looking his way";

  HeadlessImGui imgui(ImVec2(1920, 1080));
  imgui.Begin();
  WorldSettings world;
  world.showNames = true;
  world.showHealthBars = true;
  client::WorldTextPass(*game, world, std::nullopt, ImVec2(1920, 1080), 0.0f).DrawNameplate(2, "Bob", 100);
  EXPECT_GT(ImGui::GetBackgroundDrawList()->VtxBuffer.Size, 0) << "Bob's nameplate is on screen";
  imgui.End();

  // Turned to face west, he has the camera east of him.
  game->SetLocalPosition({-1500, 300, 2}, 1.5707964f);
  Ticks(1, 50 * kMs);
  camera = Camera();
  EXPECT_GT(camera.position.x, -1497);
  EXPECT_NEAR(camera.position.y, 300, 1e-3);
  EXPECT_LT(camera.forward.x, -0.95f);

  // A script's lock keeps its own place by him wherever he goes, until it lets go.
  game->SetCameraOnPlayer({0, -3.5f, 1}, {0, 0, 1.6f}, 0.5f);
  game->SetLocalPosition({-1400, 250, 2}, 0);
  Ticks(1, 50 * kMs);
  camera = Camera();
  EXPECT_NEAR(camera.position.x, -1400, 1e-3);
  EXPECT_NEAR(camera.position.y, 246.5f, 1e-3);
  EXPECT_NEAR(camera.position.z, 3, 1e-3);
  game->ResetCamera();
  Ticks(1, 50 * kMs);
  camera = Camera();
  EXPECT_NEAR(camera.position.y, 245.5f, 1e-3) << "behind him again, as the game's own camera";
}

}  // namespace
}  // namespace qor::test
