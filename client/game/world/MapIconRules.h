#pragma once
// Map icons: what each wanted icon needs registered in the game's navigation, the game Lua that registers and
// unregisters it, and the pass that brings the registered icons in line with the wanted ones. The game is
// reached through IMapIconWorld, so the pass runs against any world.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "client/game/GameTypes.h"

namespace qor::client {

struct MapIconEntry {
  BlipData data;           // as last synced
  std::string entityName;  // the game name it follows; empty for a position icon and while unregistered
  int32_t handle = -1;     // the game's handle of a position icon
  std::string failure;     // why the last registration failed, as logged
  bool Registered() const { return handle >= 0 || !entityName.empty(); }
};

// Where an icon can stand now; name is the game name it follows, empty for a position icon.
struct MapIconPlace {
  bool available = false;
  std::string name;
};

class IMapIconWorld {
 public:
  virtual ~IMapIconWorld() = default;
  // The game name of the remote player's character; empty without a character or before it has a name.
  virtual std::string PlayerCharacterName(uint16_t player) = 0;
  virtual bool VehicleHasCar(uint16_t vehicle) = 0;
  // Runs a chunk in the game's Lua; result (when asked) gets its first value as text.
  virtual bool RunLua(const std::string& chunk, std::string& error, std::string* result) = 0;
};

MapIconPlace FindMapIconPlace(IMapIconWorld& world, const BlipData& blip);
// Same data, field by field; coordinates compare by their bits, so a NaN is the same as itself.
bool SameBlipData(const BlipData& a, const BlipData& b);
bool MapIconUnchanged(const MapIconEntry& entry, const BlipData& wanted, const MapIconPlace& place);

std::string RegisterPositionIconChunk(const BlipData& blip);
std::string RegisterEntityIconChunk(const std::string& name, const BlipData& blip);
// Empty when the entry holds nothing registered.
std::string UnregisterMapIconChunk(const MapIconEntry& entry);
// The handle a registration returned, as the game's Lua writes a number ("7" or "7.0"); nothing otherwise.
std::optional<int32_t> ParseIconHandle(std::string_view text);

void UnregisterMapIcon(IMapIconWorld& world, const MapIconEntry& entry);
// Unregisters what is no longer wanted, keeps what is unchanged and registers the rest anew, in key order.
void SyncMapIcons(IMapIconWorld& world, std::map<uint32_t, MapIconEntry>& icons,
                  const std::map<uint32_t, BlipData>& wanted);

}  // namespace qor::client
