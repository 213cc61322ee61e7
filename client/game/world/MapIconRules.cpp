#include "client/game/world/MapIconRules.h"

#include <fmt/format.h>

#include <bit>
#include <charconv>
#include <cmath>

#include "shared/Log.h"

namespace qor::client {
namespace {

// Player and vehicle ids are u16; a wider target names nobody rather than the id it would wrap to.
std::optional<uint16_t> TargetId(int32_t target) {
  if (target < 0 || target > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(target);
}

// Only x and y reach the game; "inf" or "nan" in a chunk would be Lua globals, not numbers.
bool HasFinitePlace(const BlipData& blip) { return std::isfinite(blip.position.x) && std::isfinite(blip.position.y); }

// A failing registration is tried again at every sync; the same failure is told once.
void Fail(MapIconEntry& entry, uint32_t key, std::string failure, const std::string& told) {
  if (failure != told) LogFormat("[client] map icon {}: {}", key, failure);
  entry.failure = std::move(failure);
}

MapIconEntry RegisterMapIcon(IMapIconWorld& world, uint32_t key, const BlipData& blip, const MapIconPlace& place,
                             const std::string& told) {
  MapIconEntry entry{blip, {}, -1, {}};
  if (!place.available) {
    if (blip.kind != 1 && blip.kind != 2 && !HasFinitePlace(blip))
      Fail(entry, key, "its position is not a finite number", told);
    return entry;
  }
  std::string error;
  if (place.name.empty()) {
    std::string result;
    if (!world.RunLua(RegisterPositionIconChunk(blip), error, &result)) {
      Fail(entry, key, error, told);
    } else if (const std::optional<int32_t> handle = ParseIconHandle(result)) {
      entry.handle = *handle;
    } else {
      Fail(entry, key, fmt::format("the game gave no icon handle ('{}')", result), told);
    }
  } else if (world.RunLua(RegisterEntityIconChunk(place.name, blip), error, nullptr)) {
    entry.entityName = place.name;
  } else {
    Fail(entry, key, error, told);
  }
  return entry;
}

}  // namespace

MapIconPlace FindMapIconPlace(IMapIconWorld& world, const BlipData& blip) {
  MapIconPlace place;
  if (blip.kind == 1) {
    if (const std::optional<uint16_t> player = TargetId(blip.target)) place.name = world.PlayerCharacterName(*player);
    place.available = !place.name.empty();
  } else if (blip.kind == 2) {
    const std::optional<uint16_t> vehicle = TargetId(blip.target);
    place.available = vehicle && world.VehicleHasCar(*vehicle);
    if (place.available) place.name = fmt::format("qor_vehicle_{}", *vehicle);
  } else {
    place.available = HasFinitePlace(blip);
  }
  return place;
}

bool SameBlipData(const BlipData& a, const BlipData& b) {
  const auto same = [](float x, float y) { return std::bit_cast<uint32_t>(x) == std::bit_cast<uint32_t>(y); };
  return same(a.position.x, b.position.x) && same(a.position.y, b.position.y) && same(a.position.z, b.position.z) &&
         a.icon == b.icon && a.style == b.style && a.kind == b.kind && a.target == b.target;
}

bool MapIconUnchanged(const MapIconEntry& entry, const BlipData& wanted, const MapIconPlace& place) {
  return SameBlipData(entry.data, wanted) && entry.entityName == place.name && entry.Registered() == place.available;
}

std::string RegisterPositionIconChunk(const BlipData& blip) {
  return fmt::format("return game.navigation:RegisterIconPos({:.2f}, {:.2f}, {}, {}, \"0\", false)", blip.position.x,
                     blip.position.y, blip.icon, blip.style);
}

std::string RegisterEntityIconChunk(const std::string& name, const BlipData& blip) {
  return fmt::format("game.navigation:RegisterIconEntity(\"{}\", {}, {}, \"0\", false)", name, blip.icon, blip.style);
}

std::string UnregisterMapIconChunk(const MapIconEntry& entry) {
  if (entry.handle >= 0) return fmt::format("game.navigation:UnregisterIconPos({})", entry.handle);
  if (!entry.entityName.empty()) return fmt::format("game.navigation:UnregisterIconEntity(\"{}\")", entry.entityName);
  return {};
}

std::optional<int32_t> ParseIconHandle(std::string_view text) {
  int32_t value = 0;
  const char* end = text.data() + text.size();
  const auto [rest, error] = std::from_chars(text.data(), end, value);
  if (error != std::errc() || rest == text.data()) return std::nullopt;
  std::string_view tail(rest, static_cast<size_t>(end - rest));
  // A float-typed whole number: "7.0".
  if (tail.starts_with('.') && tail.size() > 1 && tail.find_first_not_of('0', 1) == std::string_view::npos) tail = {};
  if (!tail.empty()) return std::nullopt;
  return value;
}

void UnregisterMapIcon(IMapIconWorld& world, const MapIconEntry& entry) {
  const std::string chunk = UnregisterMapIconChunk(entry);
  if (chunk.empty()) return;
  std::string ignored;
  world.RunLua(chunk, ignored, nullptr);
}

void SyncMapIcons(IMapIconWorld& world, std::map<uint32_t, MapIconEntry>& icons,
                  const std::map<uint32_t, BlipData>& wanted) {
  for (auto it = icons.begin(); it != icons.end();) {
    if (wanted.count(it->first) != 0) {
      ++it;
      continue;
    }
    UnregisterMapIcon(world, it->second);
    it = icons.erase(it);
  }
  for (const auto& [key, blip] : wanted) {
    const MapIconPlace place = FindMapIconPlace(world, blip);
    std::string told;
    if (auto found = icons.find(key); found != icons.end()) {
      if (MapIconUnchanged(found->second, blip, place)) continue;
      UnregisterMapIcon(world, found->second);
      told = std::move(found->second.failure);
      icons.erase(found);
    }
    icons[key] = RegisterMapIcon(world, key, blip, place, told);
  }
}

}  // namespace qor::client
