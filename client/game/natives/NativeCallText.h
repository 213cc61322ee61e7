#pragma once
// The Lua text of native calls and camera moves. Server and script text reaches the game's Lua only through
// these closed forms: identifiers checked byte by byte, strings escaped, numbers finite.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "client/game/GameTypes.h"
#include "client/game/ScriptValue.h"

namespace qor::client {

// 1 to 64 bytes of A-Z, a-z, 0-9 and '_' (and '.' when dots are allowed), not beginning with a digit.
bool IsLuaIdentifierPath(std::string_view text, bool dotsAllowed);

// Appends the value's Lua literal; false (out unchanged) when it can't be passed.
bool ScriptValueToLua(const ScriptValue& value, std::string& out);

// ", literal" per argument; false when one of them can't be passed.
bool NativeArgsText(const std::vector<ScriptValue>& args, std::string& out);

enum class NativeTargetKind { Player, Ped, Vehicle, Global, Unknown };

struct NativeTarget {
  NativeTargetKind kind = NativeTargetKind::Unknown;
  std::string rest;  // what follows "ped:" or "vehicle:", as given
  uint32_t id = 0;   // of the rest, parsed as the C library's 32-bit strtol does and seen as unsigned
};

NativeTarget ParseNativeTarget(std::string_view target);

// Like strtol in base 10 with a 32-bit long: blanks and a sign first, stops at the first non-digit, saturates.
int32_t ParseTargetNumber(std::string_view text);

// The object expressions of the entity targets.
std::string PedExpression(const std::string& entityName);
std::string VehicleExpression(uint32_t id);

// The target reduced to letters, digits, '.', ':' and '_', for the chunk's own error texts.
std::string NativeLabel(std::string_view target);

// Defines __qor_json once in the game's state: the JSON array of every value it is given.
extern const std::string_view kNativePrelude;

// The whole chunk of one call; the arguments come from NativeArgsText, the rest is checked by the caller.
std::string NativeChunk(std::string_view expression, std::string_view label, std::string_view function,
                        std::string_view argsText);

// The main camera locked on the local player; false when a number is not finite.
bool CameraOnPlayerChunk(const Vec3& offset, const Vec3& target, float time, std::string& out);
inline constexpr std::string_view kCameraResetChunk = "game.cameramanager:GetPlayerMainCamera(0):Unlock(true)";

}  // namespace qor::client
