#pragma once
// JSON form of script values (page messages, native-call results).

#include <nlohmann/json.hpp>

#include "client/game/ScriptValue.h"

namespace qor {

// A table whose i-th pair has the number key i + 1 becomes an array, an empty table {},
// any other table an object keyed by string keys and number keys as shortest decimal text.
nlohmann::json ScriptValueToJson(const ScriptValue& value);

// Containers nested 16 deep or more become nil, so page content cannot exhaust the stack.
ScriptValue JsonToScriptValue(const nlohmann::json& json);

}  // namespace qor
