// GameDE's read of the main camera from the stand-in's camera manager.

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "client/game/engine/GameBase.h"
#include "client/game/engine/GameOffsets.h"
#include "tests/bridge/StandinFixture.h"

namespace qor::test {
namespace {

class GameCamera : public StandinTest {};

TEST_F(GameCamera, ReadsTheMatrixColumnsAndTheViewFactors) {
  MakeGame();
  standin::StandinCameraView view;
  view.position[0] = 3;
  view.position[1] = -4;
  view.position[2] = 5;
  // Turned a quarter to the left: looking along -x, right is -y.
  view.right[0] = 0;
  view.right[1] = -1;
  view.forward[0] = -1;
  view.forward[1] = 0;
  view.fieldOfView = 1.2f;
  view.aspect = 2.0f;
  standin->SetCamera(view);
  CameraData camera;
  ASSERT_TRUE(game->GetCamera(camera));
  EXPECT_EQ(camera.position.x, 3);
  EXPECT_EQ(camera.position.y, -4);
  EXPECT_EQ(camera.position.z, 5);
  EXPECT_EQ(camera.right.y, -1);
  EXPECT_EQ(camera.forward.x, -1);
  EXPECT_EQ(camera.up.z, 1);
  EXPECT_NEAR(camera.tanHalfFov, std::tan(0.6f), 1e-6f);
  EXPECT_NEAR(camera.tanHalfFovOverAspect, std::tan(0.6f) / 2, 1e-6f);
}

TEST_F(GameCamera, ImplausibleLensesAndAMissingCameraReadAsNone) {
  MakeGame();
  struct Case {
    float fieldOfView, aspect;
    bool read;
  };
  const std::vector<Case> table = {{0.1f, 1.5f, false}, {3.0f, 1.5f, false},  {1.0f, 0.1f, false},
                                   {0.11f, 1.5f, true}, {2.99f, 0.11f, true}, {NAN, 1.5f, false}};
  for (const Case& c : table) {
    standin::StandinCameraView view;
    view.fieldOfView = c.fieldOfView;
    view.aspect = c.aspect;
    standin->SetCamera(view);
    CameraData camera;
    EXPECT_EQ(game->GetCamera(camera), c.read) << c.fieldOfView << " " << c.aspect;
  }
  // The game has no camera manager yet.
  *reinterpret_cast<uintptr_t*>(standin->Base() + client::offsets::kMainCameraHolder) = 0;
  CameraData camera;
  EXPECT_FALSE(game->GetCamera(camera));
  // A manager pointer into unmapped memory is a failed read, not a crash.
  *reinterpret_cast<uintptr_t*>(standin->Base() + client::offsets::kMainCameraHolder) = 0x10;
  EXPECT_FALSE(game->GetCamera(camera));
}

}  // namespace
}  // namespace qor::test
