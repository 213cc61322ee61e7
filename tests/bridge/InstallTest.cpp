#include <windows.h>

#include <algorithm>
#include <cstring>

#include <vector>

#include "client/game/BridgeState.h"
#include "client/game/engine/CharacterAccess.h"
#include "client/game/hooks/GameHooks.h"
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
  EXPECT_TRUE(Logged("[client] could not start the hook engine: already initialised"));
  EXPECT_EQ(std::memcmp(before, image + 0xCC620, sizeof before), 0);
  EXPECT_FALSE(LoggedContaining("could not hook"));
}

TEST_F(InstallTest, WithoutTheRuntimesInstallersTheBridgesHooksGoInAndNoFrameHookIsClaimed) {
  MakeGame();
  game->runtimeHooks = {};
  EXPECT_FALSE(game->Install([] {}));
  EXPECT_FALSE(LoggedContaining("could not hook"));
  standin->Boot();
  standin->StartNewGame();
  EXPECT_TRUE(TickUntilReady());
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

TEST_F(InstallTest, TrafficLightsFollowTheServerClockOnceKnown) {
  Start();
  alignas(8) uint8_t light[0x60] = {};
  alignas(8) uint8_t group[0x48] = {};
  alignas(8) uint8_t phases[2 * 24] = {};
  const uint16_t lengths[] = {34, 67};  // 10 s and 20 s
  std::memcpy(phases + 2, &lengths[0], 2);
  std::memcpy(phases + 24 + 2, &lengths[1], 2);
  *reinterpret_cast<uint8_t**>(group + 0x38) = phases;
  *reinterpret_cast<uint16_t*>(group + 0x40) = 2;
  *reinterpret_cast<uint8_t**>(light + 0x28) = group;
  light[0x35] = 2;
  light[0x18] = 1;
  using Lights = uintptr_t (*)(void*, int);
  auto lights = reinterpret_cast<Lights>(standin->Base() + 0xE375C0);

  lights(light, 5);
  EXPECT_EQ(light[0x38], 0) << "without a server clock the game keeps its lights";

  SetTestClock(0);
  game->SetServerClock(1'000'000);  // 26 cycles of 38 s and 12 s: phase 0, stop, 2 s left
  EXPECT_TRUE(Logged("[client] server clock 1000 s: traffic lights follow it"));
  lights(light, 5);
  EXPECT_EQ(light[0x34], 0);
  EXPECT_EQ(light[0x38], 1);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(light + 0x48), 1);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(light + 0x40), 2 + 5);
  light[0x35] = 3;  // no longer the group's count
  SetTestClock(4'000'000'000);
  lights(light, 5);
  EXPECT_EQ(*reinterpret_cast<int32_t*>(light + 0x40), 2 + 5) << "a light that doesn't match is left alone";
}

TEST_F(InstallTest, DamageToTheLocalPlayerIsRecordedWithItsKind) {
  Start();
  standin->StartNewGame();
  uint8_t* player = static_cast<uint8_t*>(standin->Player());
  *reinterpret_cast<float*>(player + 0x148) = 720.0f;
  standin->Damage(player, 72.0f, 21, 0);
  standin->Damage(player, 1000.0f, 7, 0x4242);  // nobody this client knows

  const std::vector<LocalDamageData> damage = game->TakeLocalDamage();
  ASSERT_EQ(damage.size(), 2u);
  EXPECT_FLOAT_EQ(damage[0].damage, 10.0f);
  EXPECT_EQ(damage[0].kind, 21);
  EXPECT_EQ(damage[0].attacker, 0xFFFF);
  EXPECT_FALSE(damage[0].died);
  EXPECT_FLOAT_EQ(damage[1].damage, 90.0f);
  EXPECT_EQ(damage[1].kind, 0) << "other damage types count as 0";
  EXPECT_EQ(damage[1].attacker, 0xFFFF);
  EXPECT_TRUE(damage[1].died);
  EXPECT_EQ(CountLogged("[client] the local player died"), 1u);
  EXPECT_TRUE(game->TakeLocalDamage().empty()) << "taken once";

  // Hits on the body: one death is one death.
  standin->Damage(player, 50.0f, 4, 0);
  standin->Damage(player, 50.0f, 4, 0);
  EXPECT_TRUE(game->TakeLocalDamage().empty());
  EXPECT_EQ(CountLogged("[client] the local player died"), 1u);

  // Damage to some other character is the game's alone.
  uint8_t* henry = standin->FindHuman("Henry");
  *reinterpret_cast<float*>(henry + 0x148) = 720.0f;
  standin->Damage(henry, 72.0f, 21, 0);
  EXPECT_TRUE(game->TakeLocalDamage().empty());
  EXPECT_FLOAT_EQ(*reinterpret_cast<float*>(henry + 0x148), 648.0f);
}

TEST_F(InstallTest, AnimationsAndWalkStylesOfCharactersAreFollowedWithTheirFirst64Bytes) {
  Start();
  uint8_t* henry = standin->NewEntity(14, "Henry");
  void* behaviour = client::GetBehaviourObject(henry);
  ASSERT_NE(behaviour, nullptr);
  const std::string longName(300, 'a');
  const auto activity = [&] {
    client::ActivityRecords& records = client::Activities();
    std::lock_guard lock(records.lock);
    return records.activities[behaviour];
  };
  for (const std::string& name : {std::string("idle_smoke"), longName}) {
    const std::string kept = name.substr(0, 64);
    GameHandle handle;
    ASSERT_TRUE(client::PlayAnimation(henry, name.c_str(), false, handle));
    EXPECT_EQ(activity().animation, kept);
    client::SetWalkStyle(henry, name.c_str());
    EXPECT_EQ(activity().walkStyle, kept);
    client::ReleaseHandle(handle);
  }
}

// The game makes a new character in a gone one's memory: it starts with nothing recorded.
TEST_F(InstallTest, ANewCharacterInAGoneOnesMemoryInheritsNoActivity) {
  Start();
  const auto recorded = [](void* behaviour) {
    client::ActivityRecords& records = client::Activities();
    std::lock_guard lock(records.lock);
    return records.activities.count(behaviour) != 0;
  };
  // Enough characters go that the stand-in hands one's memory out again.
  std::vector<void*> made;
  for (int i = 0; i < 17; ++i) {
    void* character = client::CreateEntityOfType(14);
    ASSERT_NE(character, nullptr);
    GameHandle handle;
    ASSERT_TRUE(client::PlayAnimation(character, "idle_smoke", true, handle));
    client::ReleaseHandle(handle);
    client::SetWalkStyle(character, "drunk");
    ASSERT_TRUE(recorded(client::GetBehaviourObject(character)));
    made.push_back(character);
  }
  for (void* character : made) ASSERT_TRUE(client::DestroyEntity(character));

  void* successor = client::CreateEntityOfType(14);
  ASSERT_NE(std::find(made.begin(), made.end(), successor), made.end()) << "the memory of a gone character";
  void* behaviour = client::GetBehaviourObject(successor);
  ASSERT_NE(behaviour, nullptr);
  EXPECT_FALSE(recorded(behaviour));
  GameHandle handle;
  ASSERT_TRUE(client::PlayAnimation(successor, "wave", false, handle));
  client::ReleaseHandle(handle);
  EXPECT_TRUE(recorded(behaviour)) << "its own activity is recorded as usual";
}

}  // namespace
}  // namespace qor::test
