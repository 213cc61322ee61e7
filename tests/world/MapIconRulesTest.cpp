// The map-icon pass against a navigation of our own that records every chunk and hands out position handles.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <set>

#include "client/game/world/MapIconRules.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

class Navigation : public IMapIconWorld {
 public:
  std::map<uint16_t, std::string> characters;  // player: game name (empty: not named yet)
  std::set<uint16_t> cars;
  std::vector<std::string> chunks;
  std::string failRegistrations;  // every registration fails with this error when set
  std::string positionResult;     // what a position registration returns instead of the next handle
  int handles = 0;

  std::string PlayerCharacterName(uint16_t player) override {
    const auto found = characters.find(player);
    return found == characters.end() ? std::string() : found->second;
  }
  bool VehicleHasCar(uint16_t vehicle) override { return cars.count(vehicle) != 0; }
  bool RunLua(const std::string& chunk, std::string& error, std::string* result) override {
    chunks.push_back(chunk);
    const bool registers = chunk.find(":Register") != std::string::npos;
    if (registers && !failRegistrations.empty()) {
      error = failRegistrations;
      return false;
    }
    if (result != nullptr) *result = positionResult.empty() ? std::to_string(++handles) : positionResult;
    return true;
  }
  std::vector<std::string> Take() { return std::exchange(chunks, {}); }
};

BlipData At(float x, float y, uint8_t icon = 3, uint8_t style = 1) {
  BlipData b;
  b.position = {x, y, 5};
  b.icon = icon;
  b.style = style;
  return b;
}

BlipData On(uint8_t kind, int32_t target, uint8_t icon = 3) {
  BlipData b;
  b.kind = kind;
  b.target = target;
  b.icon = icon;
  b.style = 1;
  return b;
}

std::string RegisterPos(const char* x, const char* y, int icon = 3, int style = 1) {
  return std::string("return game.navigation:RegisterIconPos(") + x + ", " + y + ", " + std::to_string(icon) + ", " +
         std::to_string(style) + ", \"0\", false)";
}
std::string RegisterEntity(const std::string& name, int icon = 3) {
  return "game.navigation:RegisterIconEntity(\"" + name + "\", " + std::to_string(icon) + ", 1, \"0\", false)";
}
std::string UnregisterPos(int handle) { return "game.navigation:UnregisterIconPos(" + std::to_string(handle) + ")"; }
std::string UnregisterEntity(const std::string& name) {
  return "game.navigation:UnregisterIconEntity(\"" + name + "\")";
}

using Chunks = std::vector<std::string>;

size_t LinesLogged(const std::string& line) {
  const std::vector<std::string> lines = GetRecentLogLines();
  return static_cast<size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.ends_with(" " + line); }));
}

TEST(MapIcons, AServerIconAndAScriptIconOfTheSameIdAreTwoIcons) {
  Navigation nav;
  std::map<uint32_t, MapIconEntry> icons;
  SyncMapIcons(nav, icons, {{5, At(1, 2)}, {0x10005, At(3, 4)}});
  EXPECT_EQ(nav.Take(), (Chunks{RegisterPos("1.00", "2.00"), RegisterPos("3.00", "4.00")}));
  EXPECT_EQ(icons.at(5).handle, 1);
  EXPECT_EQ(icons.at(0x10005).handle, 2);

  SyncMapIcons(nav, icons, {{0x10005, At(3, 4)}});
  EXPECT_EQ(nav.Take(), (Chunks{UnregisterPos(1)}));
  SyncMapIcons(nav, icons, {{5, At(3, 4)}});
  EXPECT_EQ(nav.Take(), (Chunks{UnregisterPos(2), RegisterPos("3.00", "4.00")}));
  EXPECT_EQ(icons.size(), 1u);
}

// One icon synced once, then each change of its data: nothing, or the old registration goes before the new one.
TEST(MapIcons, AChangeInAnyFieldRegistersTheIconAnew) {
  struct Case {
    const char* name;
    BlipData before, after;
    Chunks chunks;  // of the second sync
  };
  BlipData lower = At(1, 2);
  lower.position.z = -40;
  const Case cases[] = {
      {"same", At(1, 2), At(1, 2), {}},
      {"moved", At(1, 2), At(1.005f, -2), {UnregisterPos(1), RegisterPos("1.00", "-2.00")}},
      {"height only", At(1, 2), lower, {UnregisterPos(1), RegisterPos("1.00", "2.00")}},
      {"icon", At(1, 2), At(1, 2, 9), {UnregisterPos(1), RegisterPos("1.00", "2.00", 9)}},
      {"style", At(1, 2), At(1, 2, 3, 0), {UnregisterPos(1), RegisterPos("1.00", "2.00", 3, 0)}},
      {"to a player", At(1, 2), On(1, 2), {UnregisterPos(1), RegisterEntity("qor_ped_4")}},
      {"to a position", On(1, 2), At(1, 2), {UnregisterEntity("qor_ped_4"), RegisterPos("1.00", "2.00")}},
      {"other player", On(1, 2), On(1, 3), {UnregisterEntity("qor_ped_4"), RegisterEntity("qor_ped_9")}},
      {"player icon", On(1, 2), On(1, 2, 7), {UnregisterEntity("qor_ped_4"), RegisterEntity("qor_ped_4", 7)}},
  };
  for (const Case& c : cases) {
    Navigation nav;
    nav.characters = {{2, "qor_ped_4"}, {3, "qor_ped_9"}};
    std::map<uint32_t, MapIconEntry> icons;
    SyncMapIcons(nav, icons, {{1, c.before}});
    EXPECT_EQ(nav.Take().size(), 1u) << c.name;
    SyncMapIcons(nav, icons, {{1, c.after}});
    EXPECT_EQ(nav.Take(), c.chunks) << c.name;
  }
}

TEST(MapIcons, AnEmptyMapUnregistersAndForgetsEveryIcon) {
  Navigation nav;
  nav.characters = {{2, "qor_ped_1"}};
  nav.cars = {7};
  std::map<uint32_t, MapIconEntry> icons;
  SyncMapIcons(nav, icons, {{1, At(1, 2)}, {2, On(1, 2)}, {3, On(2, 7)}, {4, On(1, 8)}});
  nav.Take();
  SyncMapIcons(nav, icons, {});
  EXPECT_EQ(nav.Take(), (Chunks{UnregisterPos(1), UnregisterEntity("qor_ped_1"), UnregisterEntity("qor_vehicle_7")}))
      << "the icon of a player without a character had nothing to unregister";
  EXPECT_TRUE(icons.empty());
}

TEST(MapIcons, FollowingIconsWaitForTheirTargetAndComeBackWithIt) {
  Navigation nav;
  nav.characters = {{2, ""}};  // the character exists but has no game name yet
  std::map<uint32_t, MapIconEntry> icons;
  const std::map<uint32_t, BlipData> wanted{{1, On(1, 2)}, {2, On(2, 7)}};
  SyncMapIcons(nav, icons, wanted);
  SyncMapIcons(nav, icons, wanted);
  EXPECT_TRUE(nav.Take().empty());
  EXPECT_EQ(icons.size(), 2u) << "kept, unregistered";

  nav.characters[2] = "qor_ped_3";
  nav.cars.insert(7);
  SyncMapIcons(nav, icons, wanted);
  EXPECT_EQ(nav.Take(), (Chunks{RegisterEntity("qor_ped_3"), RegisterEntity("qor_vehicle_7")}));

  // The car goes; the character is re-made under a new name.
  nav.cars.clear();
  nav.characters[2] = "qor_ped_5";
  SyncMapIcons(nav, icons, wanted);
  EXPECT_EQ(nav.Take(),
            (Chunks{UnregisterEntity("qor_ped_3"), RegisterEntity("qor_ped_5"), UnregisterEntity("qor_vehicle_7")}));
  ASSERT_EQ(icons.count(2), 1u);
  EXPECT_FALSE(icons.at(2).Registered());
  SyncMapIcons(nav, icons, wanted);
  EXPECT_TRUE(nav.Take().empty());
  nav.cars.insert(7);
  SyncMapIcons(nav, icons, wanted);
  EXPECT_EQ(nav.Take(), (Chunks{RegisterEntity("qor_vehicle_7")}));
}

TEST(MapIcons, ATargetBeyondSixteenBitsNamesNobody) {
  Navigation nav;
  nav.characters = {{2, "qor_ped_1"}, {0xFFFF, "qor_ped_2"}};
  nav.cars = {7, 0xFFFF};
  std::map<uint32_t, MapIconEntry> icons;
  SyncMapIcons(nav, icons,
               {{1, On(1, 0x10002)},
                {2, On(2, 0x10007)},
                {3, On(1, -1)},
                {4, On(2, -65529)},
                {5, On(1, 0xFFFF)},
                {6, On(2, 0xFFFF)}});
  EXPECT_EQ(nav.Take(), (Chunks{RegisterEntity("qor_ped_2"), RegisterEntity("qor_vehicle_65535")}));
}

TEST(MapIcons, ANonFinitePositionNeverReachesTheGame) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  Navigation nav;
  std::map<uint32_t, MapIconEntry> icons;
  const size_t before = LinesLogged("[client] map icon 1: its position is not a finite number");
  const std::map<uint32_t, BlipData> wanted{{1, At(nan, 2)}, {2, At(1, -inf)}, {3, At(1, 2)}};
  for (int i = 0; i < 3; ++i) SyncMapIcons(nav, icons, wanted);
  EXPECT_EQ(nav.Take(), (Chunks{RegisterPos("1.00", "2.00")}));
  EXPECT_EQ(LinesLogged("[client] map icon 1: its position is not a finite number") - before, 1u)
      << "a NaN icon is the same icon on the next sync";
  SyncMapIcons(nav, icons, {{1, At(4, 2)}});
  EXPECT_EQ(nav.Take(), (Chunks{UnregisterPos(1), RegisterPos("4.00", "2.00")}));
}

TEST(MapIcons, AFailedRegistrationIsTriedAgainOnEverySyncAndToldOnce) {
  Navigation nav;
  nav.failRegistrations = "attempt to index a nil value";
  std::map<uint32_t, MapIconEntry> icons;
  const std::string line = "[client] map icon 65537: attempt to index a nil value";
  const std::string other = "[client] map icon 65537: out of memory";
  const size_t before = LinesLogged(line);
  const size_t otherBefore = LinesLogged(other);
  for (int i = 0; i < 3; ++i) SyncMapIcons(nav, icons, {{0x10001, At(1, 2)}});
  EXPECT_EQ(nav.Take(), (Chunks(3, RegisterPos("1.00", "2.00"))));
  EXPECT_EQ(LinesLogged(line) - before, 1u);
  nav.failRegistrations = "out of memory";
  SyncMapIcons(nav, icons, {{0x10001, At(1, 2)}});
  SyncMapIcons(nav, icons, {{0x10001, At(1, 2)}});
  EXPECT_EQ(LinesLogged(other) - otherBefore, 1u) << "another failure is told too";
  nav.failRegistrations.clear();
  SyncMapIcons(nav, icons, {{0x10001, At(1, 2)}});
  EXPECT_EQ(icons.at(0x10001).handle, 1);
  nav.Take();
  // Once registered, a later failure is told again.
  nav.failRegistrations = "attempt to index a nil value";
  SyncMapIcons(nav, icons, {{0x10001, At(5, 2)}});
  EXPECT_EQ(LinesLogged(line) - before, 2u);
  nav.failRegistrations.clear();

  // A registration that runs but gives no handle counts as not registered.
  nav.positionResult = "nil";
  SyncMapIcons(nav, icons, {{0x10001, At(3, 2)}});
  EXPECT_FALSE(icons.at(0x10001).Registered());
  EXPECT_EQ(LinesLogged("[client] map icon 65537: the game gave no icon handle ('nil')"), 1u);
}

TEST(MapIcons, IconHandleTexts) {
  struct Case {
    const char* text;
    std::optional<int32_t> handle;
  };
  const Case cases[] = {
      {"7", 7},
      {"7.0", 7},
      {"0", 0},
      {"-1", -1},
      {"2147483647", 2147483647},
      {"2147483648", std::nullopt},
      {"", std::nullopt},
      {"nil", std::nullopt},
      {"7.5", std::nullopt},
      {"7.", std::nullopt},
      {" 7", std::nullopt},
      {"7 ", std::nullopt},
      {"0x10", std::nullopt},
      {"1e3", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseIconHandle(c.text), c.handle) << "'" << c.text << "'";
}

}  // namespace
}  // namespace qor::client
