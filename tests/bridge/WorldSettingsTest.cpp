#include "client/game/BridgeState.h"
#include "client/game/engine/GameLua.h"
#include "tests/bridge/StandinFixture.h"

namespace qor::test {
namespace {

using client::Bridge;

class WorldSettingsTest : public StandinTest {
 protected:
  void Ready() {
    Start();
    standin->StartNewGame();
    ASSERT_TRUE(TickUntilReady());
  }
  bool LuaLogged(const std::string& call) { return standin->LogHas("lua " + call); }
};

TEST_F(WorldSettingsTest, BeforeTheWorldIsReadyOnlyStoresThenTheRulesFollow) {
  Start();
  WorldSettings settings;
  settings.season = 2;
  settings.traffic = false;
  settings.police = true;
  settings.weather = "DE_Winter_Snow_01";
  game->ApplyWorldSettings(settings);
  EXPECT_TRUE(Logged("[client] world settings: winter, traffic off, police on"));
  EXPECT_EQ(Bridge().missionPart, 4);
  EXPECT_FALSE(LuaLogged("game.traffic:SetPolice(true)"));
  standin->StartNewGame();
  EXPECT_EQ(standin->DatastoreNumber("missionPart"), 4.0f);
  ASSERT_TRUE(TickUntilReady());
  EXPECT_TRUE(Logged("[client] world rules applied: traffic off, police on"));
  EXPECT_TRUE(LuaLogged("game.traffic:SetPolice(true)"));
  EXPECT_TRUE(LuaLogged("game.traffic:SwitchGenerators(false)"));
  EXPECT_TRUE(LuaLogged("game.gfx:SetWeatherTemplate(\"DE_Winter_Snow_01\")"));
  EXPECT_TRUE(Logged("[client] weather DE_Winter_Snow_01"));
  Ticks(1, 3'000'000'000);
  EXPECT_FALSE(LuaLogged("game.traffic:Populate()")) << "no traffic, no street population";
}

TEST_F(WorldSettingsTest, WeatherNamesThatAreNotPlainNamesNeverReachTheChunk) {
  Ready();
  for (const std::string& weather :
       {std::string("x\") game.hud:Hack(\""), std::string("a/b"), std::string("two words"), std::string(65, 'w')}) {
    WorldSettings settings;
    settings.weather = weather;
    game->ApplyWorldSettings(settings);
    Ticks(1);
  }
  EXPECT_TRUE(Logged("[client] world rules applied: traffic on, police off"));
  EXPECT_FALSE(LuaLogged("game.hud:Hack(\"\")"));
  for (const std::string& line : standin->CallLog()) EXPECT_EQ(line.find("SetWeatherTemplate"), std::string::npos);
}

TEST_F(WorldSettingsTest, ControlStylesAreCheckedAtTheEntry) {
  Ready();
  game->SetLocalControlStyle("CS_\") game.hud:Hack(\"");
  EXPECT_TRUE(LoggedContaining("': not a style name"));
  game->SetLocalControlStyle("");
  game->SetLocalControlStyle("CS_CAR");
  Ticks(1);
  EXPECT_TRUE(LuaLogged("player:SetControlStyleStr(\"CS_NORMAL\")"));
  EXPECT_TRUE(LuaLogged("player:SetControlStyleStr(\"CS_CAR\")"));
  for (const std::string& line : standin->CallLog()) EXPECT_EQ(line.find("Hack"), std::string::npos);
}

TEST_F(WorldSettingsTest, TrafficRoleNotOursSwitchesTheGeneratorsOff) {
  Ready();
  game->SetTrafficRole(false);
  EXPECT_TRUE(Logged("[client] the traffic here comes from another player"));
  Ticks(1);
  EXPECT_TRUE(Logged("[client] world rules applied: traffic off, police off"));
  EXPECT_TRUE(LuaLogged("game.traffic:SwitchGenerators(false)"));
  const size_t lines = LoggedLines().size();
  game->SetTrafficRole(false);
  EXPECT_EQ(LoggedLines().size(), lines) << "an unchanged role does nothing";
}

TEST_F(WorldSettingsTest, MoneyIsSetInCents) {
  Ready();
  std::string error, money;
  game->SetLocalMoney(0);
  Ticks(1);
  ASSERT_TRUE(client::RunGameLua("return qor_money()", error, &money)) << error;
  EXPECT_EQ(money, "0");
  game->SetLocalMoney(250);
  Ticks(1);
  ASSERT_TRUE(client::RunGameLua("return qor_money()", error, &money));
  EXPECT_EQ(money, "25000");
}

TEST_F(WorldSettingsTest, ShopsAreClosedOnceAndOtherNamesLeftAlone) {
  Ready();
  std::string error;
  ASSERT_TRUE(
      client::RunGameLua("game.datastore:GetNumber('shop_translocator_a') "
                         "game.datastore:IsVariableExist('shop_translocator_a') "
                         "game.datastore:GetVariableType('x_translocator_.y') "
                         "game.datastore:GetNumber('money')",
                         error))
      << error;
  EXPECT_EQ(CountLogged("[client] shop shop_translocator_a stays closed"), 1u);
  EXPECT_EQ(standin->DatastoreNumber("shop_translocator_a"), 1.0f);
  EXPECT_FALSE(LoggedContaining("x_translocator_.y stays closed"));
  EXPECT_TRUE(standin->LogHas("datastore GetNumber shop_translocator_a")) << "the game's call proceeds";
}

TEST_F(WorldSettingsTest, SdsSlotLimitsAreRaisedToTheTable) {
  Start();
  EXPECT_EQ(standin->SlotMaximum(0), 128) << "type 9 below the minimum is raised";
  EXPECT_EQ(standin->SlotMaximum(1), 64) << "other types stay";
  EXPECT_EQ(standin->SlotMaximum(2), 200) << "larger maxima stay";
  EXPECT_EQ(standin->SlotMaximum(3), 16);
}

}  // namespace
}  // namespace qor::test
