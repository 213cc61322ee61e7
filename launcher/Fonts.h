#pragma once
// The launcher's four fonts: embedded faces first, then Windows' own files, then Dear ImGui's font.

#include <windows.h>

#include <imgui.h>

#include <filesystem>

namespace qor::launcher {

inline constexpr int kRobotoFlexResource = 101;
inline constexpr int kOswaldRegularResource = 102;
inline constexpr int kOswaldSemiBoldResource = 103;

struct LauncherFonts {
  ImFont* body = nullptr;  // the default font
  ImFont* bold = nullptr;
  ImFont* title = nullptr;
  ImFont* subtitle = nullptr;
};

// The ranges every font is loaded with: Latin and Cyrillic with their extensions, punctuation, euro and numero.
const ImWchar* LauncherGlyphRanges();

// An RCDATA resource of `module` handed to the atlas from memory, which the atlas does not own.
ImFont* LoadFontResource(HMODULE module, int id, float sizePixels);

// A file of `fontsFolder`, only when it exists.
ImFont* LoadSystemFont(const std::filesystem::path& fontsFolder, const wchar_t* fileName, float sizePixels);

// Needs a current Dear ImGui context. Every font is set; a missing one stands in for another.
LauncherFonts LoadFonts(float scale, HMODULE module = GetModuleHandleW(nullptr),
                        const std::filesystem::path& fontsFolder = L"C:\\Windows\\Fonts");

}  // namespace qor::launcher
