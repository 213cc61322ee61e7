#include <gtest/gtest.h>

#include "client/game/world/ObjectRules.h"

namespace qor::client {
namespace {

TEST(ParseHexAddress, ModelTexts) {
  struct Case {
    const char* text;
    std::optional<uint64_t> key;
  };
  const Case cases[] = {
      {"crash:1f2e3d4c5b6a7988", 0x1f2e3d4c5b6a7988ull},
      {"1f2e3d4c5b6a7988", 0x1f2e3d4c5b6a7988ull},
      {"1F2E3D4C5B6A7988", 0x1f2e3d4c5b6a7988ull},
      {"crash:FFFFFFFFFFFFFFFF", 0xFFFFFFFFFFFFFFFFull},
      {"0", 0},
      {"crash:a", 0xa},
      {"", std::nullopt},
      {"crash:", std::nullopt},
      {"11112222333344445", std::nullopt},  // 17 digits
      {"crash:11112222333344445", std::nullopt},
      {"12g4", std::nullopt},
      {"0x12", std::nullopt},
      {" 12", std::nullopt},
      {"12 ", std::nullopt},
      {"-12", std::nullopt},
      {"CRASH:12", std::nullopt},
      {"crash:crash:12", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ParseHexAddress(c.text), c.key) << "'" << c.text << "'";
}

}  // namespace
}  // namespace qor::client
