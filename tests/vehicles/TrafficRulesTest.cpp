// The pure rules of traffic sharing: the radius, move states from speed and traffic model names. What the
// send-away pass leaves alone is seen on the stand-in game (TrafficSharingTest).

#include <gtest/gtest.h>

#include "client/game/traffic/TrafficRules.h"

namespace qor::client {
namespace {

TEST(TrafficRules, MoveStateFromSpeed) {
  const struct {
    float distance;
    double seconds;
    uint8_t state;
  } cases[] = {
      {0.0f, 1.0, 3}, {0.39f, 1.0, 3}, {0.4f, 1.0, 0},  {2.19f, 1.0, 0},
      {2.2f, 1.0, 1}, {4.49f, 1.0, 1}, {4.5f, 1.0, 2},  {1.0f, 0.05, 3},  // too soon to say
      {1.0f, 0.1, 2}, {1.0f, 0.0, 3},  {1.0f, -1.0, 3},
  };
  for (const auto& c : cases)
    EXPECT_EQ(MoveStateOfSpeed(c.distance, c.seconds), c.state) << c.distance << " " << c.seconds;
}

TEST(TrafficRules, RadiusAndModelNames) {
  EXPECT_TRUE(WithinTrafficRadius(Vec3{350, 0, 0}, Vec3{}));
  EXPECT_TRUE(WithinTrafficRadius(Vec3{0, 0, 900}, Vec3{}));  // horizontal only
  EXPECT_FALSE(WithinTrafficRadius(Vec3{247.5f, 247.5f, 0}, Vec3{}));
  EXPECT_EQ(TrafficPedModelName("/sds/Peds/Civ_01.sds"), std::optional<std::string>("peds/civ_01"));
  EXPECT_EQ(TrafficPedModelName("/sds/a.sds"), std::optional<std::string>("a"));
  for (const char* bad : {"/sds/.sds", "/SDS/peds/civ.sds", "sds/peds/civ.sds", ""})
    EXPECT_FALSE(TrafficPedModelName(bad).has_value()) << bad;
}

}  // namespace
}  // namespace qor::client
