#include <windows.h>

#include <cstring>

#include "client/game/BridgeState.h"
#include "platform/hook/HookEngine.h"
#include "tests/bridge/StandinFixture.h"

namespace qor::test {
namespace {

class InstallTest : public StandinTest {};

TEST_F(InstallTest, AFailingHookEngineStartInstallsNothing) {
  MakeGame();
  ASSERT_EQ(hook::InitializeHooks(), hook::HookStatus::Ok);  // a second start fails
  uint8_t before[16];
  std::memcpy(before, image + 0xCC620, sizeof before);
  EXPECT_FALSE(game->Install([] {}));
  EXPECT_TRUE(Logged("[client] MinHook failed to initialize"));
  EXPECT_EQ(std::memcmp(before, image + 0xCC620, sizeof before), 0);
  EXPECT_FALSE(LoggedContaining("could not hook"));
}

TEST_F(InstallTest, AnUnhookableTargetIsLoggedAndTheOthersWork) {
  MakeGame();
  const uint8_t tooShort[] = {0xC3, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC, 0xCC};
  std::memcpy(image + 0xE375C0, tooShort, sizeof tooShort);
  game->Install([] {});
  EXPECT_EQ(CountLogged("[client] could not hook traffic lights"), 1u);
  EXPECT_FALSE(LoggedContaining("[client] could not hook C_Player2"));
  EXPECT_FALSE(LoggedContaining("unknown game build")) << "the stand-in has the supported time stamp";
  standin->Boot();
  EXPECT_TRUE(Logged("[client] registered with the engine's module manager on thread " +
                     std::to_string(GetCurrentThreadId()) + ": ok"));
  EXPECT_TRUE(standin->LogHas("module 22 kind 10002 registered"));
  standin->StartNewGame();
  EXPECT_TRUE(TickUntilReady());
}

TEST_F(InstallTest, AnUnknownBuildIsReportedAndInstalledAnyway) {
  MakeGame();
  const uint32_t other = 0x12345678;
  std::memcpy(image + 0x88, &other, 4);
  game->Install([] {});
  EXPECT_EQ(CountLogged("[client] unknown game build (timestamp 12345678, expected 5EE8BA60); memory offsets may be "
                        "wrong"),
            1u);
  EXPECT_FALSE(LoggedContaining("could not hook"));
  standin->Boot();
  standin->StartNewGame();
  EXPECT_TRUE(TickUntilReady());
}

TEST_F(InstallTest, GameOverFlagIsKeptOnlyBeforeTheWorldIsReady) {
  Start();
  using GameOver = uintptr_t (*)(void*, float, int, uintptr_t);
  auto gameOver = reinterpret_cast<GameOver>(standin->Base() + 0x1607B0);
  gameOver(nullptr, 0.f, 5, 0);
  EXPECT_TRUE(standin->LogHas("game over flag 1"));
  standin->StartNewGame();
  ASSERT_TRUE(TickUntilReady());
  gameOver(nullptr, 0.f, 1, 0);
  EXPECT_TRUE(standin->LogHas("game over flag 0"));
}

}  // namespace
}  // namespace qor::test
