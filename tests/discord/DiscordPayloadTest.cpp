#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shared/DiscordPayload.h"

namespace qor {
namespace {

using Json = nlohmann::json;

bool IsValidUtf8(const std::string& text) {
  try {
    (void)Json(text).dump();
    return true;
  } catch (const Json::exception&) {
    return false;
  }
}

TEST(DiscordPayload, FramesAreLittleEndianHeaderAndPayload) {
  EXPECT_EQ(EncodeDiscordFrame(2, "{}"), std::string("\x02\0\0\0\x02\0\0\0{}", 10));
  EXPECT_EQ(EncodeDiscordFrame(0x01020304, ""), std::string("\x04\x03\x02\x01\0\0\0\0", 8));

  const char header[kDiscordHeaderSize] = {1, 0, 0, 0, 0, 0, 1, 0};  // length 65536: the largest allowed
  const auto decoded = DecodeDiscordFrameHeader(header);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->opcode, 1u);
  EXPECT_EQ(decoded->length, 65536u);
  const char tooLong[kDiscordHeaderSize] = {1, 0, 0, 0, 1, 0, 1, 0};
  EXPECT_FALSE(DecodeDiscordFrameHeader(tooLong).has_value());
}

TEST(DiscordPayload, CutsAndClampsStopAtCharacterBoundaries) {
  const std::string x127(127, 'x');
  struct Case {
    std::string text;
    std::string clamped;
  } cases[] = {
      {"a", "a  "},
      {"ab", "ab"},
      {"\xC3\xA9", "\xC3\xA9"},  // one character of two bytes stays whole
      {std::string(200, 'x'), std::string(128, 'x')},
      {x127 + "\xC3\xA9", x127},                                            // the cut at 128 falls inside "é"
      {x127 + "\xE2\x82\xAC", x127},                                        // ... inside "€"
      {std::string(126, 'x') + "\xF0\x9F\x98\x80", std::string(126, 'x')},  // ... inside an emoji
      {std::string(128, 'x') + "\xC3\xA9", std::string(128, 'x')},          // ... right before a character
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ClampDiscordText(c.text), c.clamped) << c.text;
    EXPECT_TRUE(IsValidUtf8(ClampDiscordText(c.text))) << c.text;
  }
  EXPECT_EQ(CutUtf8("h\xC3\xA9llo", 2), "h");
  EXPECT_EQ(CutUtf8("h\xC3\xA9llo", 3), "h\xC3\xA9");
  EXPECT_EQ(CutUtf8("abc", 0), "");
  // Not UTF-8 to begin with: cut at the byte limit, the dump replaces what is broken.
  EXPECT_EQ(CutUtf8("a\x80\x80\x80\x80\x80", 4), "a\x80\x80\x80");
}

TEST(DiscordPayload, ActivityObjectHasOnlyWhatIsSet) {
  EXPECT_EQ(DumpDiscordJson(BuildDiscordActivityJson({})), "{}");

  DiscordActivity oneLetter;
  oneLetter.state = "a";
  EXPECT_EQ(DumpDiscordJson(BuildDiscordActivityJson(oneLetter)), R"({"state":"a  "})");

  DiscordActivity full;
  full.details = "Playing on Test Server";
  full.state = "3 / 32 players";
  full.largeImage = "l";  // asset keys are sent unchanged
  full.largeText = "Empire Bay";
  full.smallText = "x";
  full.start = 1700000000;
  full.buttons = {{"Join", "https://example.org/join"}};
  EXPECT_EQ(DumpDiscordJson(BuildDiscordActivityJson(full)),
            R"({"assets":{"large_image":"l","large_text":"Empire Bay","small_text":"x  "},)"
            R"("buttons":[{"label":"Join","url":"https://example.org/join"}],)"
            R"("details":"Playing on Test Server","state":"3 / 32 players","timestamps":{"start":1700000000}})");

  DiscordActivity noStart;
  noStart.smallImage = "s";
  noStart.start = -5;
  EXPECT_EQ(DumpDiscordJson(BuildDiscordActivityJson(noStart)), R"({"assets":{"small_image":"s"}})");
}

TEST(DiscordPayload, ButtonsNeedALabelAndASecureLinkAndAtMostTwoGo) {
  const std::string label40 = std::string(31, 'b') + "\xC3\xA9" + "tail";  // the cut at 32 falls inside "é"
  const std::string url600 = "https://" + std::string(592, 'u');
  DiscordActivity activity;
  activity.buttons = {
      {"Plain", "http://example.org/"},  // not encrypted
      {"", "https://example.org/"},      // no label
      {"Short", "https:/"},              // too short
      {"Bare", "https://"},              // 8 bytes: the shortest that qualifies
      {label40, url600},
      {"Third", "https://example.org/3"},
  };
  const Json buttons = BuildDiscordActivityJson(activity)["buttons"];
  ASSERT_EQ(buttons.size(), 2u);
  EXPECT_EQ(buttons[0], (Json{{"label", "Bare"}, {"url", "https://"}}));
  EXPECT_EQ(buttons[1]["label"], std::string(31, 'b'));
  EXPECT_EQ(buttons[1]["url"], url600.substr(0, 512));

  DiscordActivity none;
  none.buttons = {{"Plain", "http://example.org/"}};
  EXPECT_FALSE(BuildDiscordActivityJson(none).contains("buttons"));
}

TEST(DiscordPayload, TextThatIsNotUtf8IsReplacedNotThrown) {
  DiscordActivity activity;
  activity.details = "bad \xFF\xFE byte";
  activity.state = "\xC3";  // one byte: a lone lead byte with two blanks appended
  std::string dumped;
  ASSERT_NO_THROW(dumped = DumpDiscordJson(BuildDiscordActivityJson(activity)));
  EXPECT_EQ(dumped, "{\"details\":\"bad \xEF\xBF\xBD\xEF\xBF\xBD byte\",\"state\":\"\xEF\xBF\xBD  \"}");
  ASSERT_NO_THROW(dumped = DiscordSetActivityPayload(&activity, 1, 1));
  EXPECT_TRUE(Json::parse(dumped).is_object());
}

TEST(DiscordPayload, HandshakeAndSetActivityPayloads) {
  EXPECT_EQ(DiscordHandshakePayload("123456789012345678"), R"({"client_id":"123456789012345678","v":1})");

  DiscordActivity activity;
  activity.details = "In the launcher";
  EXPECT_EQ(DiscordSetActivityPayload(&activity, 4242, 1),
            R"({"args":{"activity":{"details":"In the launcher"},"pid":4242},"cmd":"SET_ACTIVITY","nonce":"1"})");
  EXPECT_EQ(DiscordSetActivityPayload(nullptr, 4242, 17), R"({"args":{"pid":4242},"cmd":"SET_ACTIVITY","nonce":"17"})");

  const std::string id(DefaultDiscordApplicationId());
  EXPECT_FALSE(id.empty());
  EXPECT_EQ(id.find_first_not_of("0123456789"), std::string::npos);
}

TEST(DiscordPayload, ErrorReplyIsTheExactMarker) {
  EXPECT_TRUE(IsDiscordErrorReply(R"({"cmd":"SET_ACTIVITY","evt":"ERROR","nonce":"1"})"));
  EXPECT_FALSE(IsDiscordErrorReply(R"({"cmd":"SET_ACTIVITY","evt":null,"nonce":"1"})"));
  EXPECT_FALSE(IsDiscordErrorReply(R"({"evt": "ERROR"})"));
}

}  // namespace
}  // namespace qor
