// The lists that the detours fill on game threads, handed over whole to the render thread.

#include <utility>

#include "client/game/GameDE.h"

namespace qor::client {

std::vector<LocalDamageData> GameDE::TakeLocalDamage() {
  std::lock_guard lock(damageLock);
  return std::exchange(localDamage, {});
}

std::vector<RemoteHitData> GameDE::TakeRemoteHits() {
  std::lock_guard lock(damageLock);
  return std::exchange(remoteHits, {});
}

std::vector<ShotData> GameDE::TakeShots() {
  std::lock_guard lock(shotsLock);
  return std::exchange(shots, {});
}

}  // namespace qor::client
