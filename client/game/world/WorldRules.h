#pragma once
// Pure rules of the world settings: name checks that keep outside text out of game-Lua source, and the chunks.

#include <cstdint>
#include <string>
#include <string_view>

namespace qor::client {

// 1 to 64 characters, each 0-9, A-Z, a-z or '_'.
bool IsWeatherName(std::string_view name);
// Every byte A-Z, a-z, 0-9 or '_'; the empty text passes.
bool IsStyleName(std::string_view name);

struct StartOptions {
  bool freeRide = true;
  bool autostart = true;
};
StartOptions ReadStartOptions(const std::string& start, const std::string& autostart);
std::string StartOptionsLine(const StartOptions& options);

std::string WorldRulesChunk(bool trafficOn, bool policeOn);
std::string WeatherChunk(const std::string& weather);  // the name must have passed IsWeatherName
std::string MoneyChunk(int32_t dollars);
std::string ControlStyleChunk(const std::string& style);  // the name must have passed IsStyleName

// A datastore name that is a shop's translocator: at least 14 characters, "_translocator_" in it, no '.'.
bool IsShopTranslocatorName(std::string_view name);

}  // namespace qor::client
