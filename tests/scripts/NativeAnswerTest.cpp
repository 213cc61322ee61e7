// The game's answers read as the strict JSON reader reads them, except for text that is not UTF-8.

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "client/scripts/NativeAnswer.h"
#include "client/scripts/ScriptValueJson.h"

namespace qor::test {
namespace {

// Every alternative, pair order and byte shows.
std::string Describe(const ScriptValue& value) {
  switch (value.index()) {
    case 1:
      return value.AsBool() ? "true" : "false";
    case 2:
      return fmt::format("{}", value.AsNumber());
    case 3: {
      std::string text = "'";
      for (const unsigned char c : value.AsString())
        text += c >= 0x20 && c < 0x7F ? std::string(1, static_cast<char>(c)) : fmt::format("\\x{:02x}", c);
      return text + "'";
    }
    case 4: {
      std::string text = "{";
      for (const auto& [key, item] : value.AsTable()) text += Describe(key) + "=" + Describe(item) + " ";
      return text + "}";
    }
    default:
      return "nil";
  }
}

std::string Describe(const std::optional<ScriptValues>& values) {
  if (!values) return "refused";
  std::string text;
  for (const ScriptValue& value : *values) text += Describe(value) + "; ";
  return text;
}

// What the strict reader makes of a text, element by element.
std::optional<ScriptValues> Strict(const std::string& text) {
  const nlohmann::json json = nlohmann::json::parse(text, nullptr, false);
  if (!json.is_array()) return std::nullopt;
  ScriptValues values;
  for (const nlohmann::json& element : json) values.push_back(JsonToScriptValue(element));
  return values;
}

std::string Nested(int depth, const std::string& inside) {
  return std::string(static_cast<size_t>(depth), '[') + inside + std::string(static_cast<size_t>(depth), ']');
}

TEST(NativeAnswer, ReadsUtf8AnswersAsTheStrictReaderDoes) {
  const std::string texts[] = {
      "[]",
      " [ 1 , -0 , 2.5e3, -7E-2, 18446744073709551615, 1e-400, 123456789012345678901234567890 ] ",
      R"(["a\"\\\/\b\f\n\r\t\u0041\u00e9\ud83d\ude00\u0000z", "", "ü€"])",
      R"([{"b": 1, "a": [true, false, null], "b": 2, "": {}}, [], {}])",
      "[" + Nested(15, "1") + "," + Nested(16, "2") + "," + Nested(17, R"({"k": ["]", "\u005d"]})") + "]",
      "[" + Nested(15, R"({"a": {"b": 3}})") + "]",
      // Not JSON, or not an array: no values at all.
      "",
      "5",
      R"({"a": 1})",
      "[1,]",
      "[1 2]",
      "[01]",
      "[1.]",
      "[-]",
      "[1e400]",
      "[tru]",
      "[nulls]",
      R"(["a])",
      R"(["\x"])",
      R"(["\ud800"])",
      R"(["\udc00"])",
      R"(["\ud800\u0041"])",
      "[\"\x01\"]",
      R"([{"a" 1}])",
      R"([{1: 2}])",
      "[1] x",
      Nested(20, "1]"),
      Nested(20, "}"),
  };
  for (const std::string& text : texts) {
    EXPECT_EQ(Describe(client::ParseNativeAnswer(text)), Describe(Strict(text))) << text;
  }
  EXPECT_EQ(Describe(client::ParseNativeAnswer("[]")), "");
  EXPECT_EQ(Describe(client::ParseNativeAnswer("[1")), "refused");
}

TEST(NativeAnswer, KeepsBytesThatAreNotUtf8) {
  const std::pair<std::string, std::string> cases[] = {
      {"[\"caf\xe9\"]", R"('caf\xe9'; )"},
      {"[{\"\xff\": \"\xc3\"}, \"\xed\xa0\x80\"]", R"({'\xff'='\xc3' }; '\xed\xa0\x80'; )"},
      // Kept out of a container that is too deep, without refusing the rest.
      {"[" + Nested(17, "\"\x80\"") + ",\"\x81\"]",
       R"({1={1={1={1={1={1={1={1={1={1={1={1={1={1={1={1=nil } } } } } } } } } } } } } } } }; '\x81'; )"},
  };
  for (const auto& [text, want] : cases) EXPECT_EQ(Describe(client::ParseNativeAnswer(text)), want) << text;
}

}  // namespace
}  // namespace qor::test
