#pragma once
// Whether the overlay holds the keyboard and mouse. The overlay's input capture sets it; the game bridge only reads
// it, so that its own key checks stay off while the player types into the overlay.

namespace qor::client {

bool IsInputCaptured();
// Returns the value it replaced.
bool ExchangeInputCaptured(bool on);

}  // namespace qor::client
