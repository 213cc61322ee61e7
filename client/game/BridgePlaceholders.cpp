// Work of later parts that the bridge core already calls. Each does nothing and says nothing.

#include "client/game/BridgePlaceholders.h"

#include "client/game/IntroSkip.h"

namespace qor::client {

void InstallIntroVideoSkip() {}
bool MainMenuReached() { return false; }

}  // namespace qor::client
