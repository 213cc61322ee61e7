// The local player operations and their tick appliers through GameDE on the stand-in game.

#include <windows.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <limits>
#include <thread>

#include "client/game/BridgeState.h"
#include "client/game/engine/CarAccess.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/remote/RemoteCharacterEngine.h"
#include "tests/bridge/StandinFixture.h"
#include "tests/support/DataBreakpoints.h"

namespace qor::test {
namespace {

using client::Bridge;

constexpr uintptr_t kModelPathFormat = 0x186FD78;

class LocalPlayerTest : public StandinTest {
 protected:
  void Ready(standin::StandinOptions options = {}) {
    Start(options);
    standin->StartNewGame();
    ASSERT_TRUE(TickUntilReady());
    player = static_cast<uint8_t*>(standin->Player());
    ASSERT_NE(player, nullptr);
  }
  bool Lua(const std::string& call) { return standin->LogHas("lua " + call); }
  bool LoggedInCallLogStarting(const std::string& start) {
    for (const std::string& l : standin->CallLog())
      if (l.rfind(start, 0) == 0) return true;
    return false;
  }
  size_t CountInCallLog(const std::string& line) {
    size_t n = 0;
    for (const std::string& l : standin->CallLog()) n += l == line;
    return n;
  }
  float& Health() { return *reinterpret_cast<float*>(player + 0x148); }
  uint8_t& Byte(uintptr_t offset) { return player[offset]; }
  std::string Format() { return std::string(reinterpret_cast<const char*>(image + kModelPathFormat)); }
  DWORD FormatProtection() {
    MEMORY_BASIC_INFORMATION info{};
    VirtualQuery(image + kModelPathFormat, &info, sizeof info);
    return info.Protect;
  }
  uint8_t* player = nullptr;
};

struct SkinCase {
  std::string model;
  std::string logged;
  std::string wornPath;  // empty: unchanged
};

TEST_F(LocalPlayerTest, SkinsChangeTheModelWithThePathFormatSwappedOnlyWhileTheChunkRuns) {
  standin::StandinOptions options;
  options.models.refused = {"/sds/dlc/Broken.sds"};
  Ready(options);
  // The game's text lives in a read-only page; each change must leave both as they were.
  DWORD old = 0;
  ASSERT_TRUE(VirtualProtect(image + kModelPathFormat, 24, PAGE_READONLY, &old));
  const SkinCase cases[] = {
      {"", "[client] skin VITPRA", "/sds/player/VITPRA.sds"},
      {"a/b", "[client] skin a/b", "/sds/a/b.sds"},
      {"player/x", "[client] skin player/x", "/sds/player/x.sds"},
      {"TOMMY", "[client] skin TOMMY", "/sds/player/TOMMY.sds"},
      {"fffffffffff/y", "[client] skin fffffffffff/y", "/sds/fffffffffff/y.sds"},
      {"ffffffffffff/y", "[client] could not change the skin to ffffffffffff/y: folder name too long: ffffffffffff",
       ""},
      {"dlc/Broken", "[client] could not change the skin to dlc/Broken: model /sds/dlc/Broken.sds can't load", ""},
  };
  for (const SkinCase& c : cases) {
    const std::string before = standin->PlayerModelPath();
    game->SetLocalSkin(c.model);
    Ticks(1);
    EXPECT_TRUE(Logged(c.logged)) << c.model;
    EXPECT_EQ(standin->PlayerModelPath(), c.wornPath.empty() ? before : c.wornPath) << c.model;
    EXPECT_EQ(Format(), "/sds/player/%s.sds") << c.model;
    EXPECT_EQ(FormatProtection(), static_cast<DWORD>(PAGE_READONLY)) << c.model;
  }
  for (const std::string& bad :
       std::vector<std::string>{"/a", "a/", "a//b", "a-b", std::string(65, 'x'), "x\") os.exit(", "nul", "con/x"}) {
    game->SetLocalSkin(bad);
    EXPECT_TRUE(Logged("[client] skin '" + bad + "': not a model name")) << bad;
  }
  const size_t changes = CountInCallLog("lua game.game:ChangePlayerModel(\"b\", -1)");
  Ticks(1);
  EXPECT_EQ(CountInCallLog("lua game.game:ChangePlayerModel(\"b\", -1)"), changes) << "nothing was posted";

  // The copy of our look that remote characters wear is the model the player wears.
  client::RemoteCharacterEngine engine;
  EXPECT_TRUE(standin->IsLoadedModel(engine.LocalCharacterModel()));
}

// Sets or clears a data breakpoint that traps right after any write to `address` by the calling thread: from
// another thread, since a thread cannot change its own debug registers while it runs.
void TrapWritesTo(uintptr_t address) {
  HANDLE self = nullptr;
  ASSERT_TRUE(DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &self, 0, FALSE,
                              DUPLICATE_SAME_ACCESS));
  bool set = false;
  std::thread arm([&] {
    if (SuspendThread(self) == static_cast<DWORD>(-1)) return;
    CONTEXT context{};
    context.ContextFlags = CONTEXT_DEBUG_REGISTERS;
    if (GetThreadContext(self, &context)) {
      context.Dr0 = address;
      context.Dr7 = address != 0 ? (context.Dr7 & ~0xF0003ull) | 0x10001 : context.Dr7 & ~0xF0003ull;
      set = SetThreadContext(self, &context) != 0;
    }
    ResumeThread(self);
  });
  arm.join();
  CloseHandle(self);
  ASSERT_TRUE(set);
}

TEST_F(LocalPlayerTest, ACopyOfTheModelPathThatFaultsPartwayStillGetsTheGamesTextBack) {
  QOR_SKIP_WITHOUT_DATA_BREAKPOINTS();
  Ready();
  const std::string before = standin->PlayerModelPath();
  // The write that reaches the folder's first byte traps after it landed: the copy fails with bytes changed.
  TrapWritesTo(reinterpret_cast<uintptr_t>(image + kModelPathFormat + 5));
  game->SetLocalSkin("dlc/x");
  Ticks(1);
  TrapWritesTo(0);
  EXPECT_EQ(Format(), "/sds/player/%s.sds");
  EXPECT_TRUE(Logged("[client] could not change the skin to dlc/x: can't change the model path"));
  EXPECT_EQ(standin->PlayerModelPath(), before);
}

TEST_F(LocalPlayerTest, HealthKillAndRespawn) {
  Ready();
  game->SetLocalHealth(0);
  Ticks(1);
  EXPECT_EQ(Health(), 1.0f) << "the server's 0 leaves the character alive";
  game->SetLocalHealth(150);
  Ticks(1);
  EXPECT_EQ(Health(), 720.0f);
  game->SetLocalHealth(std::numeric_limits<float>::quiet_NaN());
  game->SetLocalHealth(std::numeric_limits<float>::infinity());
  EXPECT_EQ(CountLogged("[client] health: not a finite number, ignored"), 2u);
  Ticks(1);
  EXPECT_EQ(Health(), 720.0f);

  // Kill: the protection goes, the game's own damage kills, the death is recorded for the server.
  Byte(0x162) = 1;
  game->KillLocalPlayer();
  Ticks(1);
  EXPECT_TRUE(standin->LogHas("DoDamage kill (fall)"));
  EXPECT_EQ(Byte(0x161), 1);
  EXPECT_EQ(Byte(0x160), 0);
  EXPECT_EQ(Byte(0x162), 0);
  EXPECT_TRUE(Logged("[client] killed by the server"));
  const std::vector<LocalDamageData> damage = game->TakeLocalDamage();
  ASSERT_EQ(damage.size(), 1u);
  EXPECT_EQ(damage[0].kind, 21);
  EXPECT_TRUE(damage[0].died);
  EXPECT_FLOAT_EQ(damage[0].damage, 100.0f);
  // Dead: health and a second kill do nothing; the death sequence is held at its last step.
  game->SetLocalHealth(50);
  game->KillLocalPlayer();
  Ticks(1);
  EXPECT_EQ(Health(), 0.0f);
  EXPECT_TRUE(game->TakeLocalDamage().empty());
  EXPECT_TRUE(standin->LogHas("SetCharacterState 1"));

  // Respawn of the dead: revived with exactly the health given, 0 included, in the skin, and moved.
  game->SetLocalSkin("TOMMY");
  Ticks(1);
  game->RespawnLocalPlayer(Vec3{-100, 20, 3}, 1.5707964f, 0);
  Ticks(1);
  EXPECT_TRUE(Logged("[client] respawned"));
  EXPECT_EQ(Byte(0x161), 0);
  EXPECT_EQ(Health(), 0.0f);
  EXPECT_TRUE(standin->LogHas("ReviveBegin"));
  EXPECT_TRUE(Lua("player:SetPhysState(0)"));
  EXPECT_EQ(standin->PlayerModelPath(), "/sds/player/TOMMY.sds");
  EXPECT_TRUE(Lua("player:SetControlStyleStr(\"CS_NORMAL\")"));
  EXPECT_TRUE(Logged("[client] moved to (-100.0, 20.0, 3.0)"));
  const PlayerStateData moved = game->GetLocalPlayerState();
  EXPECT_EQ(moved.position.x, -100.0f);
  EXPECT_EQ(moved.position.y, 20.0f);

  // Respawn of the living: only the health (at least 1 raw unit) and the place.
  const size_t revives = CountInCallLog("ReviveBegin");
  game->RespawnLocalPlayer(Vec3{5, 6, 7}, 0, 0);
  Ticks(1);
  EXPECT_EQ(CountInCallLog("ReviveBegin"), revives);
  EXPECT_EQ(Health(), 1.0f);
  EXPECT_TRUE(Logged("[client] moved to (5.0, 6.0, 7.0)"));

  game->SetLocalPosition(Vec3{std::numeric_limits<float>::infinity(), 0, 0}, 0);
  game->RespawnLocalPlayer(Vec3{1, 1, 1}, std::numeric_limits<float>::quiet_NaN(), 50);
  EXPECT_EQ(CountLogged("[client] position: not a finite number, ignored"), 2u);
  Ticks(1);
  EXPECT_EQ(game->GetLocalPlayerState().position.x, 5.0f);
}

TEST_F(LocalPlayerTest, ARespawnIsOneJobAndAPlaceThatIsNoNumberCostsOnlyTheMove) {
  Ready();
  game->KillLocalPlayer();
  Ticks(1);
  ASSERT_EQ(Byte(0x161), 1);
  ASSERT_EQ(game->QueuedJobs(), 0u);
  game->RespawnLocalPlayer(Vec3{-100, 20, 3}, 0, 80);
  EXPECT_EQ(game->QueuedJobs(), 1u) << "no drain can take the revive without the move";
  Ticks(1);
  EXPECT_EQ(Byte(0x161), 0);
  EXPECT_EQ(game->GetLocalPlayerState().position.x, -100.0f);

  game->KillLocalPlayer();
  Ticks(1);
  ASSERT_EQ(Byte(0x161), 1);
  const Vec3 died = game->GetLocalPlayerState().position;
  game->RespawnLocalPlayer(Vec3{std::numeric_limits<float>::quiet_NaN(), 0, 0}, 0, 50);
  EXPECT_TRUE(Logged("[client] position: not a finite number, ignored"));
  Ticks(1);
  EXPECT_EQ(Byte(0x161), 0) << "revived all the same";
  EXPECT_EQ(Health(), 360.0f);
  const Vec3 now = game->GetLocalPlayerState().position;
  EXPECT_EQ(now.x, died.x);
  EXPECT_EQ(now.y, died.y);
}

// Each engine call of the revive counts: one that faults, the last one too, is a failed revive, and what would
// follow a revive does not run.
TEST_F(LocalPlayerTest, ARevivalWhoseLastEngineCallFaultsFails) {
  Ready();
  game->KillLocalPlayer();
  Ticks(1);
  ASSERT_EQ(Byte(0x161), 1);
  standin->options.faultingGameStateSet = true;
  expectedFaults = 2;  // the dead player's death-step applier in the same tick reads the game state first
  game->RespawnLocalPlayer(Vec3{-100, 20, 3}, 0, 80);
  Ticks(1);
  EXPECT_TRUE(standin->LogHas("fault: game state set (chosen to fault)"));
  EXPECT_TRUE(Logged("[client] reviving failed: the engine call crashed"));
  EXPECT_FALSE(Lua("player:SetPhysState(0)"));
}

TEST_F(LocalPlayerTest, WeaponsAreGivenHeldAndRemoved) {
  Ready();
  game->GiveLocalWeapon(12, 48);
  game->GiveLocalWeapon(12, 10);
  game->GiveLocalWeapon(3, 20);
  Ticks(1);
  EXPECT_TRUE(Lua("player:InventoryAddWeapon(12, 48)"));
  EXPECT_TRUE(Lua("player:InventoryAddAmmo(12, 10)"));
  EXPECT_EQ(standin->PlayerWeapons(), (std::set<int>{1, 3, 12}));

  // The switch walks through the inventory, one step a tick, until the weapon is in hand.
  game->SetLocalWeaponInHand(12);
  Ticks(4);
  EXPECT_EQ(game->GetLocalPlayerState().weapon, 12);
  EXPECT_EQ(CountInCallLog("SwitchWeapon to 12"), 1u);
  const size_t switches = standin->CallLog().size();
  game->SetLocalWeaponInHand(12);
  Ticks(1);
  EXPECT_EQ(standin->CallLog().size(), switches) << "the weapon in hand needs no switch";

  // A weapon not owned: 24 switches in 24 ticks, one line, and the request is gone.
  game->SetLocalWeaponInHand(30);
  Ticks(30);
  size_t made = 0;
  for (const std::string& line : standin->CallLog()) made += line.rfind("SwitchWeapon to ", 0) == 0;
  EXPECT_EQ(made, 3u + 24u) << "three to reach 12, then 24 for the 30";
  EXPECT_EQ(CountLogged("[client] can't take weapon 30 in hand (not in the inventory?)"), 1u);

  game->RemoveLocalWeapon(3);
  Ticks(1);
  EXPECT_EQ(standin->PlayerWeapons(), (std::set<int>{1, 12}));
  game->GiveLocalWeapon(40, 1);
  game->GiveLocalWeapon(41, 1);
  game->RemoveLocalWeapon(255);
  Ticks(1);
  EXPECT_EQ(standin->PlayerWeapons(), (std::set<int>{1, 41})) << "ids 2 to 40 go, no others";
  EXPECT_TRUE(Lua("player:InventoryRemoveWeapon(40)"));
  EXPECT_FALSE(Lua("player:InventoryRemoveWeapon(41)"));
}

TEST_F(LocalPlayerTest, OptionsAndTheHud) {
  Ready();
  game->SetLocalOption(PlayerOption::ScreenFade, INT_MIN);
  game->SetLocalOption(PlayerOption::ScreenFade, 2);
  game->SetLocalOption(PlayerOption::UnlimitedAmmo, 1);
  game->SetLocalOption(static_cast<PlayerOption>(3), 1);
  game->SetLocalOption(static_cast<PlayerOption>(7), 1);
  Ticks(1);
  EXPECT_TRUE(Lua("game.hud:FaderFadeOut(2147483648)"));
  EXPECT_TRUE(Lua("game.hud:FaderFadeIn(2)"));
  EXPECT_TRUE(Lua("player:InventorySetUnlimitedAmmo(true)"));

  // Hidden parts of the server and of scripts are or-ed, hidden again every 2 s, shown again once.
  game->SetLocalOption(PlayerOption::HiddenHudMask, 1);
  game->SetScriptHudHidden(2);
  Ticks(1);
  EXPECT_TRUE(Lua("game.hud:RadarShow(false)"));
  EXPECT_TRUE(Lua("game.hud:MoneyShow(false)"));
  const size_t hides = CountInCallLog("lua game.hud:RadarShow(false)");
  Ticks(10);
  EXPECT_EQ(CountInCallLog("lua game.hud:RadarShow(false)"), hides) << "not again within 2 s";
  Ticks(1, 2'000'000'000);
  EXPECT_EQ(CountInCallLog("lua game.hud:RadarShow(false)"), hides + 1);
  game->SetLocalOption(PlayerOption::HiddenHudMask, 0);
  game->SetScriptHudHidden(0);
  Ticks(1, 3'000'000'000);
  EXPECT_EQ(CountInCallLog("lua game.hud:RadarShow(true)"), 1u);
  EXPECT_EQ(CountInCallLog("lua game.hud:MoneyShow(true)"), 1u);
  Ticks(1, 3'000'000'000);
  EXPECT_EQ(CountInCallLog("lua game.hud:RadarShow(true)"), 1u) << "nothing hidden, nothing to do";
}

TEST_F(LocalPlayerTest, InvincibilityMovementLimitAndWalkStyleEveryTick) {
  Ready();
  game->SetDamageRules(true, false);
  EXPECT_TRUE(Logged("[client] damage rules: invincible, health doesn't regenerate"));
  EXPECT_FALSE(Bridge().regenerates);
  Byte(0x160) = 0;
  Ticks(1);
  EXPECT_EQ(Byte(0x160), 1) << "written every tick";
  game->SetDamageRules(false, true);
  Ticks(1);
  EXPECT_EQ(Byte(0x160), 0);

  // The world's limit keeps both limited bits cleared; the game setting them again is undone.
  EXPECT_EQ(*reinterpret_cast<uint32_t*>(player + 0x438), 0x10u);
  *reinterpret_cast<uint32_t*>(player + 0x438) = 0x36;
  Ticks(1);
  EXPECT_EQ(*reinterpret_cast<uint32_t*>(player + 0x438), 0x30u);
  Bridge().movementLimit = false;
  Ticks(1);
  EXPECT_EQ(*reinterpret_cast<uint32_t*>(player + 0x438), 0x36u) << "without the limit the game's word is back";

  game->SetLocalWalkStyle("drunk");
  Ticks(3);
  EXPECT_TRUE(standin->LogHas("SetWalkStyle drunk"));
  EXPECT_EQ(CountInCallLog("SetWalkStyle drunk"), 1u) << "set once while the game keeps it";
  game->SetLocalWalkStyle("limping");
  Ticks(3);
  EXPECT_TRUE(Logged("[client] walk style limping: the game refused it"));
}

TEST_F(LocalPlayerTest, GettingOutUnlocksTheControlsUnlessFrozen) {
  Ready();
  // Seated as the game seats him: a character's car that no seat of it holds is a fault of its own.
  uint8_t* car = standin->TrafficCar("smith_v8", -1490, 300, 2);
  ASSERT_NE(car, nullptr);
  for (bool frozen : {false, true}) {
    standin->SeatInCar(player, car, 0);
    game->SetLocalOption(PlayerOption::Freeze, frozen ? 1 : 0);
    game->PutLocalInVehicle(0xFFFF, 0, false);
    Ticks(1);
    EXPECT_TRUE(standin->LogHas("CarCommand out seat 0 at once"));
    EXPECT_EQ(*reinterpret_cast<void**>(player + 0x80), nullptr);
    const size_t unlocks = CountInCallLog("lua player:LockControls(false)");
    Ticks(1);
    EXPECT_EQ(CountInCallLog("lua player:LockControls(false)"), unlocks + (frozen ? 0 : 1)) << frozen;
  }
  // On foot, getting out does nothing; a vehicle this client does not have is logged.
  const size_t commands = standin->CallLog().size();
  game->PutLocalInVehicle(0xFFFF, 0, true);
  game->PutLocalInVehicle(7, 1, true);
  Ticks(1);
  EXPECT_TRUE(Logged("[client] can't get into vehicle 7: not here"));
  for (size_t i = commands; i < standin->CallLog().size(); ++i)
    EXPECT_EQ(standin->CallLog()[i].find("CarCommand"), std::string::npos);
}

TEST_F(LocalPlayerTest, TheServerPutsThePlayerIntoASyncedCarOnce) {
  Ready();
  uint8_t* car = SpawnSyncedCar(3, "Shubert_E_Six", {-1490, 300, 2});
  ASSERT_NE(car, nullptr);
  game->PutLocalInVehicle(3, 4, false);
  Ticks(1);
  EXPECT_TRUE(Logged("[client] can't get into vehicle 3: it has no seat 4")) << "the car has four seats";
  EXPECT_FALSE(standin->LogHas("CarCommand in"));
  game->PutLocalInVehicle(3, 0, false);
  Ticks(1);
  EXPECT_TRUE(Logged("[client] the server puts us in vehicle 3 (seat 0, at once)"));
  EXPECT_TRUE(standin->LogHas("CarCommand in seat 0 at once"));
  EXPECT_EQ(*reinterpret_cast<uint8_t**>(player + 0x80), car);
  EXPECT_EQ(CountInCallLog("lua player:LockControls(false)"), 0u);
  Ticks(1);
  EXPECT_EQ(CountInCallLog("lua player:LockControls(false)"), 1u) << "the move is done: unlocked in the next tick";
  EXPECT_EQ(Bridge().localPassengerCar.load(), nullptr) << "the driver's seat";
  game->PutLocalInVehicle(3, 0, false);
  Ticks(1);
  EXPECT_EQ(CountInCallLog("CarCommand in seat 0 at once"), 1u) << "already in that car";
}

TEST_F(LocalPlayerTest, CarsAnswerSeatsAndColoursThroughTheirOwnOperations) {
  Ready();
  uint8_t* car = standin->TrafficCar("shubert_e_six", -1490, 300, 2, 7, 300 % 256);
  ASSERT_NE(car, nullptr);
  uint8_t* other = standin->NewEntity(14, "passenger");
  ASSERT_NE(other, nullptr);
  standin->SeatInCar(other, car, 1);
  EXPECT_EQ(client::VehicleSeatCount(car), 4);
  EXPECT_EQ(client::VehicleSeatOf(car, other), 1);
  EXPECT_EQ(client::VehicleSeatOf(car, player), -1);
  EXPECT_EQ(client::SeatOccupant(client::CarSeatObject(car, 1)), other);
  EXPECT_EQ(client::SeatOccupant(client::CarSeatObject(car, 2)), nullptr);
  EXPECT_EQ(client::CarSeatObject(car, 4), nullptr) << "past the car's seats";
  uint8_t colours[2] = {};
  EXPECT_TRUE(client::ReadCarColours(car, colours));
  EXPECT_EQ(colours[0], 7);
  EXPECT_EQ(colours[1], 300 % 256);
  // A fault inside the car's operations gives the failure values.
  void* bad = reinterpret_cast<void*>(0x10);
  EXPECT_EQ(client::VehicleSeatCount(bad), 0);
  EXPECT_EQ(client::CarSeatObject(bad, 0), nullptr);
  EXPECT_EQ(client::VehicleSeatOf(bad, player), -1);
}

TEST_F(LocalPlayerTest, AnAnimationLocksTheControlsUntilItEndsOrIsStopped) {
  standin::StandinOptions options;
  options.animationTicks = 5;
  Ready(options);
  const std::string unlock = "lua player:LockControlsToPlayAnim(false)";
  game->PlayLocalAnimation("smoke_loop", true);
  Ticks(10);
  EXPECT_TRUE(Lua("player:LockControlsToPlayAnim(true)"));
  EXPECT_TRUE(LoggedInCallLogStarting("PlayAnimation smoke_loop on "));
  EXPECT_EQ(CountInCallLog(unlock), 0u) << "a loop plays until it is stopped";
  game->PlayLocalAnimation("", false);
  Ticks(1);
  EXPECT_TRUE(LoggedInCallLogStarting("StopAnimation "));
  EXPECT_EQ(CountInCallLog(unlock), 1u);

  // One that ends by itself unlocks the controls once, in the tick that sees it done.
  game->PlayLocalAnimation("wave", false);
  Ticks(3);
  EXPECT_EQ(CountInCallLog(unlock), 1u);
  Ticks(6);
  EXPECT_EQ(CountInCallLog(unlock), 2u);
  Ticks(3);
  EXPECT_EQ(CountInCallLog(unlock), 2u);
}

}  // namespace
}  // namespace qor::test
