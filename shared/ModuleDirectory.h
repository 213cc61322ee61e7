#pragma once

#include <windows.h>

#include <string>

namespace qor {

// Full file name of a module (null: the program's own executable), however long it is.
// `initialCapacity` is the first buffer size tried.
std::wstring GetModuleFilePath(HMODULE module, size_t initialCapacity = MAX_PATH);

// The folder of the module's file.
std::wstring GetModuleDirectory(HMODULE module);

}  // namespace qor
