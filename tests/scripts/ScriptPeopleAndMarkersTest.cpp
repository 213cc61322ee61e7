// players, npcs, player, labels and map icons through a real Lua state, a network client fed
// server messages and the recording game.

#include <cmath>

#include "client/scripts/ScriptColor.h"
#include "tests/peers/game_server/GameServerWire.h"
#include "tests/scripts/ScriptHostFixture.h"

namespace qor::test {
namespace {

class ScriptPeopleTest : public ScriptHostTest {
 protected:
  void Feed(const std::vector<uint8_t>& message) { net_.HandlePacket(message.data(), message.size()); }
  void Welcome(uint16_t id) {
    wire::Welcome welcome;
    welcome.id = id;
    Feed(wire::BuildWelcome(welcome));
  }
  // A character the server streamed in, standing at (x, y, z) in the game.
  void StreamIn(uint16_t id, const std::string& name, float x, float y, float z) {
    Feed(wire::BuildPlayerJoined(id, name));
    Feed(wire::BuildPlayerStates({{id, wire::Quantised(0, 0, 0)}}));
    game_.characters[id] = {x, y, z};
  }
};

TEST_F(ScriptPeopleTest, PlayersBeforeAndAfterTheWelcome) {
  Feed(wire::BuildPlayerJoined(7, "Joe"));
  Feed(wire::BuildPlayerJoined(4, "Henry"));
  Start("p", "");
  EXPECT_EQ(Eval("p", "table.concat(players.all(), ',')"), "4,7");
  EXPECT_EQ(Eval("p", "player.id()"), "nil");
  EXPECT_EQ(Eval("p", "player.name()"), "Vito");

  Feed(wire::BuildPlayerJoined(9, "Vito"));  // a server that tells us about ourselves
  Welcome(9);
  game_.characters[7] = {1, 2, 3};
  game_.characters[9] = {5, 5, 5};  // the own id is never a remote character here
  EXPECT_EQ(Eval("p", "table.concat(players.all(), ',')"), "9,4,7");
  EXPECT_EQ(Eval("p", "player.id()"), "9");
  const std::pair<const char*, const char*> cases[] = {
      {"players.getName(9)", "Vito"},
      {"players.getName(7.0)", "Joe"},
      {"players.getName(6.6)", "Joe"},  // rounded
      {"players.getName(1e10)", "nil"},
      {"players.getByName('jOE')", "7"},
      {"players.getByName('VITO')", "9"},
      {"players.getByName('Jo')", "nil"},
      {"players.isStreamed(7.0)", "true"},  // an id as it comes with an event
      {"players.isStreamed(4)", "false"},
      {"select(2, pcall(players.isStreamed, 7.5)):match('whole number') ~= nil", "true"},
      {"players.isStreamed(70000)", "false"},  // no such player, and asking is no error
      {"players.isStreamed(-1)", "false"},
      {"players.isStreamed(9)", "false"},  // only remote characters count
      {"players.getPosition(9)", "nil"},
      {"select(3, players.getPosition(6.6))", "3.0"},
      {"players.getPosition(4)", "nil"},
      {"players.getName(0/0)", "nil"},
      {"players.getName(math.huge)", "nil"},
      {"players.getPosition(-1e300)", "nil"},
      {"npcs.getName(1e19)", "nil"},
      {"npcs.getPosition(0/0)", "nil"},
  };
  for (const auto& [expression, want] : cases) EXPECT_EQ(Eval("p", expression), want) << expression;
}

TEST_F(ScriptPeopleTest, NpcsAndTheLocalPlayer) {
  Welcome(1);
  Feed(wire::BuildPlayerJoined(3, "Joe"));
  game_.characters[3] = {0, 0, 0};
  StreamIn(0xE002, "Guard", 3, 4, 0);
  StreamIn(0xE001, "Driver", 0, 0, 5);  // as near as the guard: the higher id wins
  StreamIn(0xE003, "Far", 100, 0, 0);
  Start("n", "");
  EXPECT_EQ(Eval("n", "table.concat(npcs.all(), ',')"), "57345,57346,57347");
  EXPECT_EQ(Eval("n", "npcs.getName(57346)"), "Guard");
  EXPECT_EQ(Eval("n", "npcs.getNearest()"), "nil");  // not in the world yet
  EXPECT_EQ(Eval("n", "player.isDead()"), "false");
  EXPECT_EQ(Eval("n", "player.getHealth()"), "nil");

  game_.inWorld = true;
  game_.local.health = 0;
  game_.local.heading = 1.5f;
  EXPECT_EQ(Eval("n", "player.isDead()"), "true");
  EXPECT_EQ(Eval("n", "select(4, player.getPosition())"), "1.5");
  const std::pair<const char*, const char*> cases[] = {
      {"npcs.getNearest()", "57346"},
      {"select(2, npcs.getNearest())", "5.0"},
      {"npcs.getNearest(5)", "57346"},  // exactly at the limit counts
      {"npcs.getNearest(4.9)", "nil"},
      {"npcs.getNearest('x')", "57346"},  // not a number: no limit
      {"npcs.getPosition(3)", "nil"},     // a player's id
      {"select(2, npcs.getPosition(57346))", "4.0"},
  };
  for (const auto& [expression, want] : cases) EXPECT_EQ(Eval("n", expression), want) << expression;
  game_.characters[0xE004] = {0, 0, 0};  // a character standing on the player, not streamed by the server
  EXPECT_EQ(Eval("n", "npcs.getNearest(0)"), "nil");
  game_.characters[0xE003] = {0, 0, 0};
  EXPECT_EQ(Eval("n", "npcs.getNearest(0)"), "57347");
}

TEST(LabelColour, NumbersAndTexts) {
  const std::pair<double, uint32_t> numbers[] = {
      {0x12AB34, 0x12AB34}, {0x7712AB34, 0x12AB34}, {-1, 0xFFFFFF},     {1.9, 1},
      {std::nan(""), 0},    {1e300, 0xFFFFFF},      {-1e300, 0x000000}, {INFINITY, 0xFFFFFF},
  };
  for (const auto& [number, want] : numbers) EXPECT_EQ(client::ColorFromNumber(number), want) << number;
  const std::pair<const char*, uint32_t> texts[] = {
      {"12ab34", 0x12AB34},
      {"#12AB34", 0x12AB34},
      {"0x12ab34", 0x12AB34},
      {"  #12ab34", 0},  // '#' only first
      {" \t-1", 0xFFFFFF},
      {"ff12ab34", 0x12AB34},
      {"zebra", 0},
      {"", 0},
      {"1ffffffff", 0xFFFFFF},  // beyond 32 bits: ULONG_MAX
      {"-100000001", 0xFFFFFF},
      {"12ab34zz", 0x12AB34},
      {"0xg1", 0},
      {"#", 0},
  };
  for (const auto& [text, want] : texts) EXPECT_EQ(client::ColorFromText(text), want) << text;
}

TEST_F(ScriptPeopleTest, ColoursOfLuaIntegersKeepTheirLowBits) {
  Start("c", "l = labels.create('c', 0, 0, 0)");
  const std::pair<const char*, uint32_t> cases[] = {
      {"0x7FFFFFFFFF123456", 0x123456},  // more bits than a double holds
      {"(1 << 62) | 0xABCDEF", 0xABCDEF},
      {"math.mininteger + 0x10", 0x10},
      {"1e300", 0xFFFFFF},
      {"'#00ff00'", 0x00FF00},
  };
  for (const auto& [value, want] : cases) {
    Eval("c", std::string("(function() l:setColor(") + value + ") return 0 end)()");
    EXPECT_EQ(net_.scriptLabels().at(1).colour, want) << value;
  }
}

TEST_F(ScriptPeopleTest, LabelsAndIconsAsCreated) {
  Start("m", R"(
    plain = labels.create(string.rep("a", 300), 1, 2, 3, {color = "#ff0000", distance = 50, player = 4.0})
    onPlayer = labels.attach(6.0, "hi", {height = 3, player = 9, color = {}})
    low = labels.attach(6, "low", "not a table")
    icon = blips.create(1, 2, 3, {icon = 300, style = -4})
    float = blips.create(1, 2, 3, {icon = 2.0})
    onCar = blips.attachVehicle(12.4)
    onCar:setIcon(7.6, 3)
    follows = blips.attach(5, {icon = 9})
    follows:setPosition(7, 8, 9)
    idWrite = pcall(function() plain.id = 99 end)
    badAttach = pcall(labels.attach, 1.5, "x")
    badColour = pcall(plain.setColor, plain, {})
    labels.create(string.rep("a", 255) .. "\u{e9}", 0, 0, 0)
    Label.setText(low, "through the type")
    Blip.setIcon(follows, 5)
  )");
  const auto& labels = net_.scriptLabels();
  ASSERT_EQ(labels.size(), 4u);
  EXPECT_EQ(labels.at(4).text, std::string(255, 'a'));  // not half of the last character
  const client::LabelData& plain = labels.at(1);
  EXPECT_EQ(plain.text, std::string(256, 'a'));
  EXPECT_EQ(plain.colour, 0xFF0000u);
  EXPECT_EQ(plain.drawDistance, 50.0f);
  EXPECT_EQ(plain.attached, 4);  // a whole float is an id too
  EXPECT_EQ(labels.at(2).attached, 6);
  EXPECT_EQ(labels.at(2).position.z, 3.0f);
  EXPECT_EQ(labels.at(2).colour, 0xFFFFFFu);
  EXPECT_EQ(labels.at(3).position.z, 2.35f);
  EXPECT_EQ(labels.at(3).text, "through the type");
  const auto& blips = net_.scriptBlips();
  EXPECT_EQ(blips.at(1).icon, 255);
  EXPECT_EQ(blips.at(1).style, 0);
  EXPECT_EQ(blips.at(2).icon, 2);  // a whole float is a whole number
  EXPECT_EQ(blips.at(2).style, 1);
  EXPECT_EQ(blips.at(3).kind, 2);
  EXPECT_EQ(blips.at(3).target, 12);
  EXPECT_EQ(blips.at(3).icon, 8);
  EXPECT_EQ(blips.at(3).style, 3);
  EXPECT_EQ(blips.at(4).kind, 0);  // a fixed icon now
  EXPECT_EQ(blips.at(4).position.y, 8.0f);
  EXPECT_EQ(blips.at(4).icon, 5);
  EXPECT_EQ(Eval("m", "plain.id"), "1");
  EXPECT_EQ(Eval("m", "plain['id\\0']"), "nil");
  EXPECT_EQ(Eval("m", "idWrite"), "false");
  EXPECT_EQ(Eval("m", "badAttach"), "false");
  EXPECT_EQ(Eval("m", "badColour"), "false");
}

// Icons and styles take whole numbers of either kind, as every id of the API does: a server event brings each
// number as a float. Other values leave the defaults (icon 0, style 1).
TEST_F(ScriptPeopleTest, IconsAndStylesTakeWholeNumbersOfEitherKind) {
  Start("m", R"(
    function make(v)
      local made = blips.create(0, 0, 0, {icon = v, style = v})
      local set = blips.create(0, 0, 0)
      set:setIcon(4, v)
    end
    events.onServer("icon", make)
  )");
  struct Case {
    const char* value;
    int icon, style;  // of the icon made with the options; the other gets icon 4 and this style
  };
  const Case cases[] = {
      {"7", 7, 7},   {"7.0", 7, 7}, {"300.0", 255, 255}, {"-4.0", 0, 0},  {"2^53", 255, 255},
      {"7.5", 0, 1}, {"'7'", 0, 1}, {"0/0", 0, 1},       {"1e300", 0, 1}, {"nil", 0, 1},
  };
  const auto lastTwo = [this] {
    auto it = net_.scriptBlips().rbegin();
    const BlipData& set = (it++)->second;
    return std::pair{it->second, set};
  };
  for (const Case& c : cases) {
    Eval("m", std::string("(function() make(") + c.value + ") return 0 end)()");
    const auto [made, set] = lastTwo();
    EXPECT_EQ(made.icon, c.icon) << c.value;
    EXPECT_EQ(made.style, c.style) << c.value;
    EXPECT_EQ(set.icon, 4) << c.value;
    EXPECT_EQ(set.style, c.style) << c.value;
  }
  scripts_.OnServerEvent("any", "icon", {ScriptValue(9.0)});
  const auto [made, set] = lastTwo();
  EXPECT_EQ(made.icon, 9) << "from the server";
  EXPECT_EQ(made.style, 9);
  EXPECT_EQ(set.style, 9);
}

TEST_F(ScriptPeopleTest, DestroyedIdsAreFreeAndStaleHandlesDead) {
  Start("a", R"(
    old = labels.create("mine", 0, 0, 0)
    oldIcon = blips.create(0, 0, 0)
    old:destroy()
    oldIcon:destroy()
    old:setText("after destroy")
    kept = labels.create("kept", 0, 0, 0)
    labels.create("unreferenced", 0, 0, 0)
  )");
  EXPECT_EQ(Eval("a", "old.id"), "1");
  EXPECT_EQ(net_.scriptLabels().count(1), 0u);
  // Run the counters round so that the next ids are the destroyed ones.
  for (uint32_t i = 0; i < 0xFFFF - 3; ++i) net_.EraseScriptLabel(net_.AddScriptLabel({}));
  for (uint32_t i = 0; i < 0xFFFF - 1; ++i) net_.EraseScriptBlip(net_.AddScriptBlip({}));
  Start("b", R"(
    theirs = labels.create("theirs", 0, 0, 0)
    theirIcon = blips.create(0, 0, 0)
  )");
  ASSERT_EQ(Eval("b", "theirs.id .. ',' .. theirIcon.id"), "1,1");

  Eval("a", "(function() old:setText('hijack'); old:setColor(0); old:destroy(); oldIcon:setIcon(9); return 0 end)()");
  EXPECT_EQ(net_.scriptLabels().at(1).text, "theirs");
  EXPECT_EQ(net_.scriptBlips().at(1).icon, 0);
  scripts_.OnResourceStop("a");  // erases its own two, not b's
  EXPECT_EQ(net_.scriptLabels().size(), 1u);
  EXPECT_EQ(net_.scriptLabels().at(1).text, "theirs");
  EXPECT_EQ(net_.scriptBlips().size(), 1u);

  Start("b", "again = labels.create('again', 0, 0, 0)");  // a restart drops the old run's first
  ASSERT_EQ(net_.scriptLabels().size(), 1u);
  EXPECT_EQ(net_.scriptLabels().begin()->second.text, "again");
  EXPECT_TRUE(net_.scriptBlips().empty());

  // With every id taken, creating raises.
  for (uint32_t i = 0; i < 0xFFFF; ++i) net_.AddScriptLabel({});
  EXPECT_EQ(Eval("b", "select(2, pcall(labels.create, 'x', 0, 0, 0))"), "every label id is in use");
}

// Destroyed from a coroutine and from a finalizer; made by a finalizer, also while the state closes.
TEST_F(ScriptPeopleTest, LabelsFromCoroutinesAndFinalizers) {
  Start("f", R"(
    local a = labels.create("a", 0, 0, 0)
    coroutine.wrap(function() a:destroy(); coroutine.yield() end)()
    local b = labels.create("b", 0, 0, 0)
    setmetatable({}, {__gc = function() b:destroy(); labels.create("from gc", 0, 0, 0) end})
    collectgarbage()
    keep = setmetatable({}, {__gc = function() labels.create("while closing", 0, 0, 0); blips.create(0, 0, 0) end})
  )");
  std::vector<std::string> texts;
  for (const auto& [id, label] : net_.scriptLabels()) texts.push_back(label.text);
  EXPECT_EQ(texts, std::vector<std::string>{"from gc"});
  scripts_.OnResourceStop("f");
  EXPECT_TRUE(net_.scriptLabels().empty());
  EXPECT_TRUE(net_.scriptBlips().empty());
}

}  // namespace
}  // namespace qor::test
