#pragma once

#include "lua.h"

namespace qor::client {

// The reduced standard library of a resource's state: no package, io or debug; no way out to
// the file system or the process; `load` always takes text.
void OpenSandboxLibraries(lua_State* L);

}  // namespace qor::client
