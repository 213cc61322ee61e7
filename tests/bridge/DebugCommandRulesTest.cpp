#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "client/game/natives/DebugCommandRules.h"

namespace qor::client {
namespace {

TEST(DebugCommandRules, UnknownLinesAndTooFewWordsAreNotCommands) {
  for (const char* line : {"",
                           "    ",
                           "glua return 1",
                           "/GLUA",
                           "/glu",
                           "/gluax",
                           "/seatobj 5",
                           "/seatobj  5  ",
                           "/aimat 1",
                           "/getin 3",
                           "/native player",
                           "/gluarun in.lua",
                           "/takeweapon 1",
                           "/watch",
                           "/probe",
                           "/callv 1",
                           "/ranim 2",
                           "/nameped 1",
                           "/clonemove 4",
                           "/objview",
                           "/remote",
                           "/entity",
                           "/melee",
                           "/brain",
                           "/fire",
                           "/carptr",
                           "/animstyle"})
    EXPECT_FALSE(ParseDebugLine(line)) << "'" << line << "'";
}

TEST(DebugCommandRules, EveryCommandWithItsLeastWords) {
  const std::pair<const char*, DebugCommandId> cases[] = {
      {"/glua", DebugCommandId::Glua},
      {"/animstyle walk", DebugCommandId::AnimStyle},
      {"/watch 1000", DebugCommandId::Watch},
      {"/aimat 1 1", DebugCommandId::AimAt},
      {"/getout", DebugCommandId::GetOut},
      {"/seat", DebugCommandId::Seat},
      {"/seatobj 5 1", DebugCommandId::SeatObject},
      {"/carptr 5", DebugCommandId::CarPointer},
      {"/getin 3 102", DebugCommandId::GetIn},
      {"/fire 2", DebugCommandId::Fire},
      {"/probe 1000", DebugCommandId::Probe},
      {"/freeze", DebugCommandId::Freeze},
      {"/nameped 1 x", DebugCommandId::NamePed},
      {"/styles", DebugCommandId::Styles},
      {"/takeweapon 1 2", DebugCommandId::TakeWeapon},
      {"/clonemove 4 0x10", DebugCommandId::CloneMove},
      {"/melee 1", DebugCommandId::Melee},
      {"/brain 1", DebugCommandId::Brain},
      {"/objects", DebugCommandId::Objects},
      {"/objview 0", DebugCommandId::ObjectView},
      {"/traffic_in", DebugCommandId::TrafficIn},
      {"/ranim 2 walk", DebugCommandId::RemoteAnimation},
      {"/remote 2", DebugCommandId::Remote},
      {"/entity 7001", DebugCommandId::Entity},
      {"/callv 1 2", DebugCommandId::CallVirtual},
      {"/native player GetHealth", DebugCommandId::Native},
      {"/gluarun a b", DebugCommandId::GluaRun},
      {"/animx", DebugCommandId::AnimationEx},
  };
  for (const auto& [line, id] : cases) {
    const std::optional<DebugLine> parsed = ParseDebugLine(line);
    ASSERT_TRUE(parsed) << line;
    EXPECT_EQ(parsed->id, id) << line;
    EXPECT_EQ(parsed->line, line);
  }
}

TEST(DebugCommandRules, WordsAndArgumentConventions) {
  EXPECT_EQ(SplitDebugWords("  /probe   1A0  7 player "), (std::vector<std::string>{"/probe", "1A0", "7", "player"}));
  const std::optional<DebugLine> line = ParseDebugLine("/probe 0x1A0 7 ffff -1 12abc 2.5");
  ASSERT_TRUE(line);
  EXPECT_EQ(line->Hex(1), 0x1A0u) << "0x is accepted";
  EXPECT_EQ(line->Hex(3), 0xFFFFu);
  EXPECT_EQ(line->Hex(4), ~uint64_t{0}) << "-1 reads as every bit set";
  EXPECT_EQ(line->Int(2, 3), 7);
  EXPECT_EQ(line->Int(5), 12) << "atoi stops at the first non-digit";
  EXPECT_DOUBLE_EQ(line->Number(6), 2.5);
  EXPECT_EQ(line->Int(9, 3), 3) << "missing words take the default";
  EXPECT_EQ(line->Hex(9, 0x55), 0x55u);
  EXPECT_EQ(line->Word(9), "");

  // The code starts at the seventh byte of the line as typed, also when blanks come first.
  EXPECT_EQ(GluaCode("/glua"), "");
  EXPECT_EQ(GluaCode("/glua "), "");
  EXPECT_EQ(GluaCode("/glua return 1"), "return 1");
  EXPECT_EQ(GluaCode("/glua  a  b "), " a  b ");
  ASSERT_TRUE(ParseDebugLine(" /glua return 1"));
  EXPECT_EQ(GluaCode(" /glua return 1"), " return 1");

  for (const char* word : {"loop", "true", "1", "0.5", "-2"}) EXPECT_TRUE(DebugFlag(word)) << word;
  for (const char* word : {"", "0", "false", "no", "Loop"}) EXPECT_FALSE(DebugFlag(word)) << word;
}

TEST(DebugCommandRules, NativeArgumentsAreBooleansNumbersReadWholeOrStrings) {
  const std::optional<DebugLine> line = ParseDebugLine("/native player GetHealth true 1.5 abc");
  ASSERT_TRUE(line);
  ASSERT_EQ(line->words.size(), 6u);
  EXPECT_TRUE(NativeArgument(line->words[3]).IsBool());
  EXPECT_TRUE(NativeArgument(line->words[3]).AsBool());
  ASSERT_TRUE(NativeArgument(line->words[4]).IsNumber());
  EXPECT_DOUBLE_EQ(NativeArgument(line->words[4]).AsNumber(), 1.5);
  ASSERT_TRUE(NativeArgument(line->words[5]).IsString());
  EXPECT_EQ(NativeArgument(line->words[5]).AsString(), "abc");

  EXPECT_FALSE(NativeArgument("false").AsBool());
  EXPECT_DOUBLE_EQ(NativeArgument("-3e2").AsNumber(), -300.0);
  EXPECT_EQ(NativeArgument("1.5x").AsString(), "1.5x") << "not read whole";
  EXPECT_EQ(NativeArgument("True").AsString(), "True");
  EXPECT_EQ(NativeArgument("\"x\")").AsString(), "\"x\")");
}

TEST(DebugCommandRules, ObjectsMakeTheClampedModelOrListAndNoModelsIsAList) {
  struct Case {
    int index;
    size_t models;
    std::optional<size_t> made;
  };
  const Case cases[] = {
      {-1, 3, std::nullopt}, {0, 3, 0}, {2, 3, 2}, {7, 3, 2}, {0, 0, std::nullopt}, {5, 0, std::nullopt},
      {-1, 0, std::nullopt}};
  for (const Case& c : cases) EXPECT_EQ(ObjectModelToMake(c.index, c.models), c.made) << c.index << " of " << c.models;

  EXPECT_EQ(ObjectListReplies({}), (std::vector<std::string>{"0 model(s)"}));
  std::vector<PropModelCount> five;
  for (int i = 0; i < 5; ++i) five.push_back({0xABC0ull + static_cast<uint64_t>(i), i + 1});
  EXPECT_EQ(ObjectListReplies(five),
            (std::vector<std::string>{"0:000000000000abc0 x1  1:000000000000abc1 x2  2:000000000000abc2 x3  "
                                      "3:000000000000abc3 x4  ",
                                      "4:000000000000abc4 x5  ", "5 model(s)"}));
  five.pop_back();
  EXPECT_EQ(ObjectListReplies(five).size(), 2u) << "four entries fill one reply, then the count";
}

TEST(DebugCommandRules, WalkStyleStates) {
  WalkStyleRead read;
  read.active = 2;
  read.categories[0] = {1, 1};
  read.categories[3] = {-1, 4};
  EXPECT_EQ(FormatWalkStyleState(read), "cat 2 0:1/1 1:0/0 2:0/0 3:-1/4");
  EXPECT_EQ(FormatWalkStyleState(std::nullopt), "-");
}

}  // namespace
}  // namespace qor::client
