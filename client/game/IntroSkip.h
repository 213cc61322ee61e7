#pragma once
// What the intro-video skip knows about the game's start-up screens.

namespace qor::client {

// Whether the game's main menu has been shown.
bool MainMenuReached();

}  // namespace qor::client
