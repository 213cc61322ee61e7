// The pure rules of the local player operations and appliers.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <climits>
#include <cstring>
#include <limits>
#include <thread>

#include "client/game/engine/ModelNameRule.h"
#include "client/game/local/LocalPlayerRules.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

constexpr int64_t kMs = 1'000'000;

TEST(ModelNames, OnlyPlainNamesWithSingleInnerSlashes) {
  const struct {
    std::string name;
    bool ok;
  } cases[] = {
      {"VITPRA", true},
      {"a/b", true},
      {"dlc_1/Joe_02", true},
      {std::string(64, 'x'), true},
      {"", false},
      {std::string(65, 'x'), false},
      {"/a", false},
      {"a/", false},
      {"a//b", false},
      {"a-b", false},
      {"a.b", false},
      {"a\")x", false},
      {"a b", false},
      {"../x", false},
      // Every element is a folder or file of a game path: none may be a device name.
      {"nul", false},
      {"CON", false},
      {"aux/x", false},
      {"dlc/Com1", false},
      {"a/lpt9/b", false},
      {"console", true},
      {"com10/nul_1", true},
  };
  for (const auto& c : cases) EXPECT_EQ(IsModelName(c.name), c.ok) << c.name;
}

TEST(ModelNames, FolderAndNameGiveTheChunkAndThePathFormat) {
  EXPECT_EQ(SplitModelSpec("a/b").folder, "a");
  EXPECT_EQ(SplitModelSpec("a/b").name, "b");
  EXPECT_EQ(SplitModelSpec("TOMMY").folder, "player");
  EXPECT_EQ(SplitModelSpec("TOMMY").name, "TOMMY");
  EXPECT_EQ(SplitModelSpec("player/x").folder, "player");
  EXPECT_EQ(ChangePlayerModelChunk("b"), "game.game:ChangePlayerModel(\"b\", -1)");
  EXPECT_EQ(ModelPathFormat("a"), "/sds/a/%s.sds");
  EXPECT_EQ(ModelPathFormat(std::string(11, 'f')), "/sds/fffffffffff/%s.sds") << "23 bytes and the zero fit";
  EXPECT_EQ(ModelPathFormat(std::string(12, 'f')), "") << "24 bytes leave no room for the zero";
}

TEST(LocalHealth, PercentToRawIsClampedToFullHealth) {
  const struct { float percent, raw; } cases[] = {{0, 0}, {50, 360}, {100, 720}, {150, 720}, {-5, 0}};
  for (const auto& c : cases) EXPECT_FLOAT_EQ(PercentToRaw(c.percent), c.raw) << c.percent;
  EXPECT_FALSE(IsFinite(Vec3{0, std::numeric_limits<float>::infinity(), 0}));
  EXPECT_FALSE(IsFinite(Vec3{std::numeric_limits<float>::quiet_NaN(), 0, 0}));
  EXPECT_TRUE(IsFinite(Vec3{1, -2, 3}));
}

TEST(LocalChunks, WeaponsOptionsAndTheirLogNames) {
  EXPECT_EQ(LocalPlayerChunk("p:X()"), "local p = game.game:GetActivePlayer() p:X()");
  EXPECT_EQ(GiveWeaponChunk(12, 48),
            "if p:InventoryHaveWeapon(12) then p:InventoryAddAmmo(12, 48) else p:InventoryAddWeapon(12, 48) end");
  EXPECT_EQ(RemoveWeaponChunk(7), "if p:InventoryHaveWeapon(7) then p:InventoryRemoveWeapon(7) end");
  EXPECT_EQ(RemoveWeaponChunk(255),
            "for id = 2, 40 do if p:InventoryHaveWeapon(id) then p:InventoryRemoveWeapon(id) end end");

  const struct {
    uint8_t option;
    int32_t value;
    const char* code;  // null: no effect
    const char* what;
  } cases[] = {
      {1, 1, "p:InventorySetUnlimitedAmmo(true)", "unlimited ammo"},
      {1, 0, "p:InventorySetUnlimitedAmmo(false)", "unlimited ammo"},
      {2, -4, "p:LockControls(true)", "freezing"},
      {4, 0, "game.hud:Show(false)", "the HUD"},
      {5, 0, "game.hud:FaderFadeOut(0)", "fading the screen"},
      {5, -3, "game.hud:FaderFadeOut(3)", "fading the screen"},
      {5, 2, "game.hud:FaderFadeIn(2)", "fading the screen"},
      {5, INT_MIN, "game.hud:FaderFadeOut(2147483648)", "fading the screen"},
      {5, INT_MAX, "game.hud:FaderFadeIn(2147483647)", "fading the screen"},
      {0, 1, nullptr, nullptr},
      {3, 1, nullptr, nullptr},
      {7, 1, nullptr, nullptr},
      {6, 1, nullptr, nullptr},
  };
  for (const auto& c : cases) {
    const std::optional<OptionChunk> chunk = OptionChunkFor(c.option, c.value);
    ASSERT_EQ(chunk.has_value(), c.code != nullptr) << int(c.option) << " " << c.value;
    if (!chunk) continue;
    EXPECT_EQ(chunk->code, c.code);
    EXPECT_STREQ(chunk->what, c.what);
  }
}

TEST(Hud, PartsHiddenAndShownAgainInTableOrder) {
  EXPECT_EQ(HudChunk(3, 0), "game.hud:RadarShow(false) game.hud:MoneyShow(false) ");
  EXPECT_EQ(HudChunk(0, 3), "game.hud:RadarShow(true) game.hud:MoneyShow(true) ");
  EXPECT_EQ(HudChunk(0, 0), "");
  EXPECT_EQ(HudChunk(1024 | 4, 1),
            "game.hud:RadarShow(true) game.hud:SpeedometerShow(false) "
            "game.hud:ShowLowHealthFX(false) ");
  uint32_t all = 0;
  for (const HudPart& part : HudParts()) all |= part.bit;
  EXPECT_EQ(all, 2047u);
  EXPECT_STREQ(HudParts()[10].scriptName, "lowHealthEffect");
}

TEST(Hud, AppliedWhenForcedChangedOrHiddenPartsAreDueAgain) {
  const int64_t last = 10'000 * kMs;
  const struct {
    bool force;
    uint32_t hidden, applied;
    int64_t since;
    bool due;
  } cases[] = {
      {true, 0, 0, 0, true},  {false, 0, 0, 5'000 * kMs, false},   {false, 2, 0, 0, true},
      {false, 0, 2, 0, true}, {false, 2, 2, 1'999'999'999, false}, {false, 2, 2, 2'000'000'000, true},
  };
  for (const auto& c : cases)
    EXPECT_EQ(HudApplyDue(c.force, c.hidden, c.applied, last + c.since, last), c.due)
        << c.force << " " << c.hidden << " " << c.applied << " " << c.since;
}

TEST(KillMessage, FieldsAtTheirOffsetsAndZerosElsewhere) {
  const auto m = BuildKillMessage(0x140000000 + 0x186DAC0, 0x1234, Vec3{1.5f, -2, 3});
  const auto u32 = [&](size_t at) {
    uint32_t v;
    std::memcpy(&v, m.data() + at, 4);
    return v;
  };
  const auto f32 = [&](size_t at) {
    float v;
    std::memcpy(&v, m.data() + at, 4);
    return v;
  };
  uint64_t vtable;
  std::memcpy(&vtable, m.data(), 8);
  EXPECT_EQ(vtable, 0x140000000u + 0x186DAC0);
  EXPECT_EQ(u32(0x08), 1u);
  EXPECT_EQ(u32(0x0C), 0x1234u);
  EXPECT_EQ(u32(0x10), 0x1234u);
  EXPECT_EQ(u32(0x14), 0x50001u);
  EXPECT_EQ(u32(0x18), 0xFFFFFFFFu);
  EXPECT_EQ(u32(0x1C), 1u);
  EXPECT_EQ(f32(0x20), 1.5f);
  EXPECT_EQ(f32(0x24), -2.0f);
  EXPECT_EQ(f32(0x28), 3.0f);
  EXPECT_EQ(f32(0x34), -1.0f);
  EXPECT_EQ(f32(0x48), 1.0f);
  EXPECT_EQ(u32(0x4C), 0x1234u);
  EXPECT_EQ(u32(0x50), 21u);
  const size_t set[] = {0, 4, 8, 0xC, 0x10, 0x14, 0x18, 0x1C, 0x20, 0x24, 0x28, 0x34, 0x48, 0x4C, 0x50};
  for (size_t at = 0; at < kKillMessageBytes; at += 4) {
    if (std::find(std::begin(set), std::end(set), at) == std::end(set)) {
      EXPECT_EQ(u32(at), 0u) << at;
    }
  }
}

TEST(WeaponHold, AWeaponNotOwnedGetsTwentyFourSwitchesThenOneGiveUp) {
  WeaponHoldSlot slot;
  slot.Request(12);
  int32_t weapon = 0;
  for (int i = 1; i <= 24; ++i) {
    ASSERT_EQ(slot.Step(3, weapon), HoldAction::Switch) << i;
    EXPECT_EQ(slot.Peek().tries, i);
  }
  EXPECT_EQ(slot.Step(3, weapon), HoldAction::GiveUp);
  EXPECT_EQ(weapon, 12);
  EXPECT_EQ(slot.Step(3, weapon), HoldAction::Nothing);
  EXPECT_EQ(slot.Peek().weapon, 0);
}

TEST(WeaponHold, TheWeaponInHandIsDoneAtOnceAndANewRequestStartsAfresh) {
  WeaponHoldSlot slot;
  int32_t weapon = 0;
  slot.Request(0);
  EXPECT_EQ(slot.Peek().weapon, 1) << "no weapon means the fists";
  EXPECT_EQ(slot.Step(1, weapon), HoldAction::Done);
  EXPECT_EQ(slot.Peek().weapon, 0);
  slot.Request(5);
  for (int i = 0; i < 10; ++i) slot.Step(1, weapon);
  slot.Request(6);
  EXPECT_EQ(slot.Peek().tries, 0) << "the tries come with the request";
  EXPECT_EQ(slot.Step(1, weapon), HoldAction::Switch);
  EXPECT_EQ(slot.Step(6, weapon), HoldAction::Done);
}

// The render thread asks for another weapon while the logic thread updates the request it read: whatever the
// logic thread decided about the old one, the new one stays, with its own count.
TEST(WeaponHold, AnUpdateOfARequestNeverLandsOnANewerOne) {
  const struct {
    const char* name;
    uint32_t inHand;
    int32_t switchesBefore;
    HoldAction action;
  } cases[] = {
      {"done", 5, 0, HoldAction::Nothing},
      {"switched", 3, 0, HoldAction::Nothing},
      {"given up", 3, kMostWeaponSwitches, HoldAction::Nothing},
  };
  for (const auto& c : cases) {
    WeaponHoldSlot slot;
    int32_t weapon = 0;
    slot.Request(5);
    for (int i = 0; i < c.switchesBefore; ++i) slot.Step(c.inHand, weapon);
    const auto newer = [](void* s) { static_cast<WeaponHoldSlot*>(s)->Request(7); };
    EXPECT_EQ(slot.Step(c.inHand, weapon, newer, &slot), c.action) << c.name;
    EXPECT_EQ(slot.Peek().weapon, 7) << c.name;
    EXPECT_EQ(slot.Peek().tries, 0) << c.name;
    EXPECT_EQ(slot.Step(7, weapon), HoldAction::Done) << c.name;
  }
}

struct ShiftCase {
  const char* name;
  int64_t holdMs;  // Shift down for this long, then released
  bool onFoot;
  bool limitOn;
  bool toggled;
};

TEST(MovementLimit, ShiftTapsToggleOnFootOnlyAndHoldingLiftsTheLimit) {
  const ShiftCase cases[] = {
      {"tap on foot", 100, true, true, true},  {"long press", 300, true, true, false},
      {"exactly 250", 250, true, true, false}, {"tap in a car", 100, false, true, false},
      {"limit off", 100, true, false, true},
  };
  for (const ShiftCase& c : cases) {
    MovementLimitState s;
    int64_t now = 1'000 * kMs;
    uint32_t word = 0x16;  // the game allows both limited bits
    const auto tick = [&](bool shift) {
      if (std::optional<uint32_t> w = StepMovementLimit(s, word, shift, c.onFoot, c.limitOn, now)) word = *w;
      now += 50 * kMs;
    };
    tick(false);
    EXPECT_EQ(word, c.limitOn ? 0x10u : 0x16u) << c.name;
    now -= 50 * kMs;
    tick(true);
    now += c.holdMs * kMs - 50 * kMs;
    tick(false);
    EXPECT_EQ(s.tapToggle, c.toggled) << c.name;
    tick(false);
    const uint32_t expected = !c.limitOn ? 0x16u : c.toggled ? 0x12u : 0x10u;
    EXPECT_EQ(word, expected) << c.name;
  }
}

TEST(MovementLimit, HeldShiftLiftsTheLimitWhileHeldAndTheGamesOwnChangesAreKept) {
  MovementLimitState s;
  int64_t now = 1'000 * kMs;
  uint32_t word = 6;
  const auto tick = [&](bool shift) {
    if (std::optional<uint32_t> w = StepMovementLimit(s, word, shift, true, true, now)) word = *w;
    now += 100 * kMs;
  };
  tick(false);
  EXPECT_EQ(word, 0u);
  tick(true);
  tick(true);
  tick(true);
  EXPECT_EQ(word, 0u) << "200 ms is no hold yet";
  tick(true);
  EXPECT_EQ(word, 6u) << "300 ms is";
  tick(false);
  EXPECT_EQ(word, 0u);
  EXPECT_FALSE(s.tapToggle);
  word = 0x86;  // the game sets the word anew
  tick(false);
  EXPECT_EQ(word, 0x80u);
  EXPECT_EQ(s.gameFlags, 0x86u);
}

TEST(PassengerKey, NearestCarStrictlyWithinReachFirstWinsATie) {
  const Vec3 here{10, 10, 0};
  using P = std::optional<Vec3>;
  EXPECT_EQ(NearestWithin({P{Vec3{13, 10, 0}}, P{Vec3{12, 10, 0}}}, here, 4.0f), 1u);
  EXPECT_EQ(NearestWithin({P{Vec3{14, 10, 0}}}, here, 4.0f), std::nullopt) << "exactly 4 m is out of reach";
  EXPECT_EQ(NearestWithin({P{Vec3{10, 12, 90}}}, here, 4.0f), 0u) << "height does not count";
  EXPECT_EQ(NearestWithin({P{Vec3{8, 10, 0}}, P{Vec3{12, 10, 0}}}, here, 4.0f), 0u);
  EXPECT_EQ(NearestWithin({std::nullopt, P{Vec3{11, 10, 0}}}, here, 4.0f), 1u) << "unreadable cars are skipped";
  EXPECT_EQ(NearestWithin({}, here, 4.0f), std::nullopt);
}

TEST(PassengerKey, TheFirstFreeSeatFromOneBelowTheCountAndSixteen) {
  const struct {
    int32_t count;
    std::vector<int32_t> taken;
    std::optional<int32_t> seat;
  } cases[] = {
      {4, {}, 1},
      {4, {1}, 2},
      {4, {1, 2, 3}, std::nullopt},
      {1, {}, std::nullopt},
      {0, {}, std::nullopt},
      {-3, {}, std::nullopt},
      {20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}, 15},
      {20, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15}, std::nullopt},
  };
  for (const auto& c : cases) {
    std::vector<int32_t> asked;
    const auto isFree = [&](int32_t seat) {
      asked.push_back(seat);
      return std::find(c.taken.begin(), c.taken.end(), seat) == c.taken.end();
    };
    EXPECT_EQ(FirstFreeSeat(c.count, isFree), c.seat) << c.count << " seats, " << c.taken.size() << " taken";
    EXPECT_TRUE(std::find(asked.begin(), asked.end(), 0) == asked.end()) << "the driver's seat is never asked for";
  }
}

TEST(WalkStyles, SetAgainOnlyForANewCharacterOrWhenTheGameChangedIt) {
  int a = 0, b = 0;
  const auto index = [](int32_t i) { return [i] { return i; }; };
  WalkStyleState fresh = NewWalkStyle("");
  EXPECT_EQ(fresh.style, "default");
  EXPECT_TRUE(WalkStyleNeedsSetting(fresh, &a, index(-1)));
  EXPECT_FALSE(WalkStyleNeedsSetting(fresh, nullptr, index(-1)));
  EXPECT_FALSE(WalkStyleNeedsSetting(WalkStyleState{}, &a, index(-1))) << "an empty style does nothing";
  const WalkStyleState drunk{"drunk", 7, &a};
  EXPECT_FALSE(WalkStyleNeedsSetting(drunk, &a, index(7)));
  EXPECT_FALSE(WalkStyleNeedsSetting(drunk, &a, index(-1)));
  EXPECT_TRUE(WalkStyleNeedsSetting(drunk, &a, index(3))) << "the game changed the style by itself";
  EXPECT_TRUE(WalkStyleNeedsSetting(drunk, &b, index(7))) << "another character";
  EXPECT_TRUE(WalkStyleNeedsSetting(WalkStyleState{"drunk", -1, &a}, &a, index(7))) << "refused before";
  EXPECT_FALSE(WalkStyleNeedsSetting(WalkStyleState{"default", 0, &a}, &a, index(3)));
}

// A style the game keeps refusing is asked for at every pass but told once per character.
TEST(WalkStyles, ARepeatedRefusalIsToldOncePerCharacter) {
  int a = 0, b = 0;
  const std::string line = "[client] walk style sneaky: the game refused it";
  const auto told = [&] {
    size_t n = 0;
    for (const std::string& l : GetRecentLogLines()) n += l.size() > 13 && l.substr(13) == line;
    return n;
  };
  const size_t before = told();
  WalkStyleState state = NewWalkStyle("sneaky");
  int32_t answer = -1;
  int asked = 0;
  const auto pass = [&](void* character) {
    ApplyWalkStyleWith(
        state, character,
        [&](const std::string&) {
          ++asked;
          return answer;
        },
        [] { return -1; });
  };
  for (int i = 0; i < 5; ++i) pass(&a);
  EXPECT_EQ(asked, 5) << "asked again at every pass";
  EXPECT_EQ(told() - before, 1u);
  pass(&b);
  pass(&b);
  EXPECT_EQ(told() - before, 2u) << "another character";
  answer = 4;
  pass(&a);
  answer = -1;
  pass(&b);
  EXPECT_EQ(told() - before, 3u) << "refused again after it was accepted";
}

}  // namespace
}  // namespace qor::client
