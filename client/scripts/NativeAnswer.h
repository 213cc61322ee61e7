#pragma once
// The game's answer to a native call or a ray cast: a JSON array of result values.

#include <optional>
#include <string_view>

#include "client/game/ScriptValue.h"

namespace qor::client {

// The elements of the array, each as JsonToScriptValue makes it, except that strings keep the
// game's bytes whether or not they are UTF-8: a strict JSON reader would refuse the whole answer
// for one such byte. Nothing when the text is not a JSON array.
std::optional<ScriptValues> ParseNativeAnswer(std::string_view text);

}  // namespace qor::client
