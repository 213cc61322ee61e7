// GameDE's map icons.

#include "client/game/GameDE.h"
#include "client/game/world/MapIcons.h"

namespace qor::client {

void GameDE::SyncBlips(std::map<uint32_t, BlipData> blips) { mapIcons->Sync(std::move(blips)); }

}  // namespace qor::client
