#include "client/game/world/MapIcons.h"

#include <utility>

namespace qor::client {

MapIcons::MapIcons(IMapIconWorld& world, std::function<void(std::function<void()>&&)> post, std::mutex& mainLock)
    : world_(world), post_(std::move(post)), lock_(mainLock) {}

void MapIcons::Sync(std::map<uint32_t, BlipData> wanted) {
  // Each sync names every icon, so while the world is not ready only the newest one need wait.
  bool waiting = false;
  {
    std::lock_guard lock(lock_);
    waiting = pending_.has_value();
    pending_ = std::move(wanted);
  }
  if (waiting) return;
  post_([this] {
    std::map<uint32_t, BlipData> newest;
    {
      std::lock_guard lock(lock_);
      if (!pending_) return;
      newest = std::move(*pending_);
      pending_.reset();
    }
    SyncMapIcons(world_, registered_, newest);
  });
}

}  // namespace qor::client
