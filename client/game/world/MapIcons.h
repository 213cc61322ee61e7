#pragma once
// The map icons part: the render thread hands over the whole wanted map, the logic thread brings the game's
// navigation in line with it.

#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <optional>

#include "client/game/GameTypes.h"
#include "client/game/world/MapIconRules.h"

namespace qor::client {

class MapIcons {
 public:
  // post hands a job to the logic thread; mainLock guards the icons waiting for it.
  MapIcons(IMapIconWorld& world, std::function<void(std::function<void()>&&)> post, std::mutex& mainLock);

  // Render thread.
  void Sync(std::map<uint32_t, BlipData> wanted);

 private:
  IMapIconWorld& world_;
  std::function<void(std::function<void()>&&)> post_;
  std::mutex& lock_;
  std::map<uint32_t, MapIconEntry> registered_;          // by key, logic thread
  std::optional<std::map<uint32_t, BlipData>> pending_;  // main lock; one sync job waits for it at a time
};

}  // namespace qor::client
