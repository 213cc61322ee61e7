#pragma once
// The game sees the server's content packs as packages of its own "dlcs" folder: eleven kernel32
// file functions are hooked so that listings show the packs and accesses below them reach them.

#include <string>

namespace qor::client {

// Once, on the init thread, after the hook engine started. The number of packs mounted.
int MountContentPacks(const std::wstring& packsFolder);

// The real path for a path below a virtual pack folder; empty for any other path.
std::wstring RedirectPackPath(const std::wstring& path);

}  // namespace qor::client
