#pragma once
// How the server names a prop model: the game's 64-bit model key in hexadecimal, optionally after "crash:".

#include <cstdint>
#include <optional>
#include <string>

#include "client/game/GameTypes.h"

namespace qor::client {

// The key, or nothing when the text is not an optional "crash:" and 1 to 16 hex digits.
std::optional<uint64_t> ParseHexAddress(const std::string& text);
// False when any coordinate or rotation part is NaN or infinite: the game's placement code is not given those.
bool IsFinitePlace(const Vec3& position, const Quat& rotation);

}  // namespace qor::client
