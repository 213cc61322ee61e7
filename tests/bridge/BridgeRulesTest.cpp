#include <gtest/gtest.h>

#include "client/game/GameTickRules.h"
#include "client/game/world/WorldRules.h"

namespace qor::client {
namespace {

TEST(StartGameRules, TypeModeAndReadyTable) {
  struct Case {
    int type;
    bool freeRide, ready;
    StartGameAction action;
  };
  const Case cases[] = {
      {0, true, false, StartGameAction::FreeRide},     {0, true, true, StartGameAction::FreeRide},
      {0, false, false, StartGameAction::PassThrough}, {0, false, true, StartGameAction::PassThrough},
      {2, true, false, StartGameAction::PassThrough},  {2, true, true, StartGameAction::SkipReload},
      {1, false, false, StartGameAction::PassThrough}, {1, false, true, StartGameAction::SkipReload},
  };
  for (const Case& c : cases)
    EXPECT_EQ(DecideStartGame(c.type, c.freeRide, c.ready), c.action)
        << "type " << c.type << " free ride " << c.freeRide << " ready " << c.ready;
}

TEST(WorldReadyRules, JoeOrTheEndOfTheWindow) {
  const int64_t deadline = 100;
  EXPECT_EQ(DecideWorldReady(false, 50, 0, true), WorldReadyCause::NotYet) << "no deadline: nothing";
  EXPECT_EQ(DecideWorldReady(true, 50, deadline, false), WorldReadyCause::NotYet);
  EXPECT_EQ(DecideWorldReady(true, 50, deadline, true), WorldReadyCause::JoeRemoved);
  EXPECT_EQ(DecideWorldReady(true, 100, deadline, false), WorldReadyCause::WindowEnded);
  EXPECT_EQ(DecideWorldReady(false, 200, deadline, false), WorldReadyCause::NotYet) << "flag already taken";
  EXPECT_TRUE(InFreeRideWindow(99, deadline));
  EXPECT_FALSE(InFreeRideWindow(100, deadline));
  EXPECT_FALSE(InFreeRideWindow(5, 0)) << "never set";
}

TEST(AutostartRules, EveryConditionAndTheDelay) {
  AutostartInputs in{true, true, true, false, true, true, 0, 1000};
  EXPECT_EQ(DecideAutostart(in, 500), AutostartStep::NoteTime);
  in.firstSeen = 1000;
  in.now = 1499;
  EXPECT_EQ(DecideAutostart(in, 500), AutostartStep::Wait);
  in.now = 1500;
  EXPECT_EQ(DecideAutostart(in, 500), AutostartStep::Start);
  for (bool AutostartInputs::*flag :
       {&AutostartInputs::gameExists, &AutostartInputs::freeRideMode, &AutostartInputs::autostart,
        &AutostartInputs::mainMenuReached, &AutostartInputs::worldSettingsKnown}) {
    AutostartInputs off = in;
    off.*flag = false;
    EXPECT_EQ(DecideAutostart(off, 500), AutostartStep::Wait);
  }
  in.done = true;
  EXPECT_EQ(DecideAutostart(in, 500), AutostartStep::Wait) << "never retries";
}

TEST(WorldRules, NameChecks) {
  EXPECT_TRUE(IsWeatherName("DE_Summer_01"));
  EXPECT_TRUE(IsWeatherName(std::string(64, 'a')));
  for (const std::string& bad : {std::string(), std::string(65, 'a'), std::string("a/b"), std::string("a b"),
                                 std::string("a\"b"), std::string("a.b")})
    EXPECT_FALSE(IsWeatherName(bad)) << bad;
  EXPECT_TRUE(IsStyleName(""));
  EXPECT_TRUE(IsStyleName("CS_NORMAL"));
  EXPECT_FALSE(IsStyleName("CS\")"));
}

TEST(WorldRules, StartOptions) {
  EXPECT_FALSE(ReadStartOptions("menu", "1").freeRide);
  EXPECT_TRUE(ReadStartOptions("Menu", "1").freeRide);
  EXPECT_TRUE(ReadStartOptions("menu ", "1").freeRide);
  EXPECT_FALSE(ReadStartOptions("freeroam", "0").autostart);
  EXPECT_TRUE(ReadStartOptions("freeroam", "no").autostart);
  EXPECT_EQ(StartOptionsLine({true, true}), "[client] new game starts: free ride, started automatically");
  EXPECT_EQ(StartOptionsLine({true, false}), "[client] new game starts: free ride");
  EXPECT_EQ(StartOptionsLine({false, true}), "[client] new game starts: the story");
}

TEST(WorldRules, Chunks) {
  EXPECT_EQ(MoneyChunk(0),
            "local p = game.game:GetActivePlayer() p:InventoryRemoveMoney(p:InventoryGetMoney()) if 0 > 0 then "
            "p:InventoryAddMoney(0) end");
  EXPECT_NE(MoneyChunk(2147483647).find("214748364700"), std::string::npos) << "cents in 64 bits";
  EXPECT_EQ(WorldRulesChunk(false, true),
            "local guid = game.game:GetActivePlayer():GetGuid() game.traffic:SetPolice(true) "
            "ai.police:IgnorePerson(guid, false) game.traffic:SwitchGenerators(false) "
            "game.traffic:SwitchFarAmbient(false)");
  EXPECT_TRUE(IsShopTranslocatorName("a_translocator_"));
  EXPECT_TRUE(IsShopTranslocatorName("_translocator_")) << "14 characters are enough";
  EXPECT_FALSE(IsShopTranslocatorName("ab_translocator_.x"));
  EXPECT_FALSE(IsShopTranslocatorName("abcdefghijklmnop"));
}

}  // namespace
}  // namespace qor::client

namespace qor::client {
namespace {

TEST(TrafficLightRules, PhaseStateAndTimerFromTheClock) {
  // Two phases of 10 s and 20 s (u16 values x 30 / 100), each followed by a 4-s change-over: a 38-s cycle.
  const uint16_t lengths[] = {34, 67};
  struct Case {
    int64_t seconds;
    int phase, state, timer;
  };
  const Case cases[] = {
      {0, 0, 2, 10 + 5},
      {9, 0, 2, 1 + 5},
      {10, 0, 3, 2 + 5},
      {11, 0, 3, 1 + 5},
      {12, 0, 1, 2 + 5},
      {13, 0, 1, 1 + 5},
      {14, 1, 2, 20 + 5},
      {34, 1, 3, 2 + 5},
      {37, 1, 1, 1 + 5},
      {38, 0, 2, 10 + 5},
      {38 * 1000 + 14, 1, 2, 20 + 5},
  };
  for (const Case& c : cases) {
    LightPlan plan;
    ASSERT_TRUE(PlanTrafficLight(lengths, 2, c.seconds * 1000 + 999, 5, plan)) << c.seconds;
    EXPECT_EQ(plan.phase, c.phase) << c.seconds;
    EXPECT_EQ(plan.state, c.state) << c.seconds;
    EXPECT_EQ(plan.timer, c.timer) << c.seconds;
  }
}

TEST(TrafficLightRules, PhasesWithoutLengthLeaveTheLightToTheGame) {
  const uint16_t zero[] = {0, 3};  // 3 x 30 / 100 = 0 s
  LightPlan plan;
  EXPECT_FALSE(PlanTrafficLight(zero, 2, 123456, 0, plan));
  EXPECT_FALSE(PlanTrafficLight(zero, 0, 123456, 0, plan));
}

}  // namespace
}  // namespace qor::client
