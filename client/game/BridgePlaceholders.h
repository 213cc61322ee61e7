#pragma once
// Steps of hook installation and detour work whose parts come later; see PLACEHOLDERS.md.

#include "client/game/IGame.h"

namespace qor::client {

class GameDE;

void InstallDirectInputHook();
void InstallPageLayer(GameDE& game);
void InstallIntroVideoSkip();

}  // namespace qor::client
