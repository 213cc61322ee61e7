#pragma once
// The intro-video skip in the game: the hooks on the Bink video library's open functions and the game's
// start-up screens as seen through them.

namespace qor::client {

// Hooks the video library's two open functions so that the logo videos never open. Init thread, once.
bool InstallVideoSkip();

// Whether the game's main menu has been shown.
bool IsMainMenuReached();

// Presses Space for the "press any key" screen once the logos are over; render thread, every frame.
void PressAnyKeyPump();

}  // namespace qor::client
