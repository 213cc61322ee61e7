#include "launcher/MasterListDocument.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qor::launcher {
namespace {

using Addresses = std::vector<std::string>;

TEST(MasterListDocument, TakesUsableAddressesInOrder) {
  struct Case {
    const char* body;
    std::optional<Addresses> expected;
  };
  const Case cases[] = {
      {R"({"servers": []})", Addresses{}},
      {R"({"servers": [{"address": "1.2.3.4:27015"}, {"address": "b"}]})", Addresses{"1.2.3.4:27015", "b"}},
      {R"({"servers": [{"address": "on", "online": true}, {"address": "off", "online": false},
                       {"address": "text", "online": "no"}, {"address": "zero", "online": 0},
                       {"address": "null", "online": null}]})",
       Addresses{"on", "text", "zero", "null"}},
      {R"({"servers": [{"address": 27015}, {"online": true}, "a:1", 5, null, [], {"address": "kept"}]})",
       Addresses{"kept"}},
      {R"({"servers": [{"address": "x", "name": "ignored"}], "other": 1})", Addresses{"x"}},
      {R"({"servers": [{"address": ""}]})", Addresses{""}},
      {R"({"servers": {}})", std::nullopt},
      {R"({"list": []})", std::nullopt},
      {R"([{"address": "a"}])", std::nullopt},
      {R"("servers")", std::nullopt},
      {R"({"servers": [)", std::nullopt},
      {"", std::nullopt},
      {"{\"servers\": [{\"address\": \"\xff\"}]}", std::nullopt},  // not UTF-8
      // A control byte would reach the settings file with "+": such an entry is dropped, the rest kept.
      {R"({"servers": [{"address": "1.2.3.4:27015\r\nupdate_url=http://evil.example/"},
                       {"address": "1.2.3.4:27015\rmaster_url=http://evil.example/"},
                       {"address": "1.2.3.4:27015\nx"}, {"address": "1.2.3.4\u0000.dds"},
                       {"address": "1.2.3.4\t"}, {"address": "1.2.3.4\u007f"}, {"address": "ok:1"}]})",
       Addresses{"ok:1"}},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseMasterList(c.body), c.expected) << c.body;
}

TEST(MasterListDocument, KeepsTheFirst2000UsableAddresses) {
  std::string body = R"({"servers": [{"address": 1})";
  for (int i = 0; i < 2001; ++i) body += R"(, {"address": "s)" + std::to_string(i) + "\"}";
  body += "]}";
  auto addresses = ParseMasterList(body);
  ASSERT_TRUE(addresses);
  ASSERT_EQ(addresses->size(), 2000u);
  EXPECT_EQ(addresses->front(), "s0");
  EXPECT_EQ(addresses->back(), "s1999");
}

TEST(MasterListDocument, GenerationMovesOnlyWhenTheListChanges) {
  MasterListSnapshot published;
  struct Step {
    std::string error;
    Addresses addresses;
    int state;
    Addresses shown;
    uint64_t generation;
  };
  const Step steps[] = {
      {"", {}, kMasterListLoaded, {}, 0},  // empty first answer: nothing changed
      {"", {"a", "b"}, kMasterListLoaded, {"a", "b"}, 1},
      {"", {"a", "b"}, kMasterListLoaded, {"a", "b"}, 1},  // the same list twice
      {"HTTP 503", {}, kMasterListFailed, {"a", "b"}, 1},  // an outage keeps the list
      {"", {"b", "a"}, kMasterListLoaded, {"b", "a"}, 2},  // order counts
      {"", {"b"}, kMasterListLoaded, {"b"}, 3},
      {"", {}, kMasterListLoaded, {}, 4},  // empty after non-empty
      {"bad answer", {}, kMasterListFailed, {}, 4},
  };
  for (const Step& step : steps) {
    PublishMasterListResult(published, step.error, step.addresses);
    EXPECT_EQ(published.state, step.state);
    EXPECT_EQ(published.error, step.error);
    EXPECT_EQ(published.addresses, step.shown);
    EXPECT_EQ(published.generation, step.generation);
  }
}

}  // namespace
}  // namespace qor::launcher
