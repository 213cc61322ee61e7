#pragma once
// How the overlay's fonts are found: the library's RCDATA resources, then files of Windows' font folder.

#include <windows.h>

#include <imgui.h>

#include <string>

#include "client/runtime/overlay/OverlayFonts.h"

namespace qor::client {

inline constexpr int kOverlayTitleFont = 101;  // Roboto Flex
inline constexpr int kOverlayMainFont = 102;   // Oswald regular
inline constexpr int kOverlayLabelFont = 103;  // Oswald semibold

// The module that holds this code, its reference count unchanged.
HMODULE OwnModuleHandle();

// Added from the resource's memory, which stays the module's; null module: this one.
ImFont* LoadOverlayFontResource(int id, float sizePixels, HMODULE module = nullptr);
// Only when the file exists.
ImFont* AddOverlayFontFile(const std::wstring& path, float sizePixels, bool merge);

// Needs a current ImGui context; every font of the result is set.
OverlayFonts LoadOverlayFontsFrom(HMODULE module, const std::wstring& fontsFolder);

}  // namespace qor::client
