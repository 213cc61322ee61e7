#pragma once

#include <string>

namespace qor::client {

// A script's key name to a Windows virtual-key code; 0 for an unknown name.
int KeyNameToVirtualKey(const std::string& name);

}  // namespace qor::client
