// The overlay's faces from the client library's own resources, Windows' fonts as the fallback.

#include <windows.h>

#include <filesystem>
#include <string>

#include "client/runtime/frame/FrameDriver.h"
#include "client/runtime/overlay/OverlayFonts.h"
#include "client/runtime/overlay/OverlayFontsWin32.h"
#include "shared/Utf.h"

namespace qor::client {

HMODULE OwnModuleHandle() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                     reinterpret_cast<LPCWSTR>(&OwnModuleHandle), &module);
  return module;
}

ImFont* LoadOverlayFontResource(int id, float sizePixels, HMODULE module) {
  if (module == nullptr) module = OwnModuleHandle();
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (found == nullptr) return nullptr;
  const DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr || size == 0) return nullptr;
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;  // the resource stays the module's
  return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(data, static_cast<int>(size), sizePixels, &config,
                                                    OverlayGlyphRanges());
}

ImFont* AddOverlayFontFile(const std::wstring& path, float sizePixels, bool merge) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return nullptr;
  ImFontConfig config;
  config.MergeMode = merge;
  return ImGui::GetIO().Fonts->AddFontFromFileTTF(WideToUtf8(path).c_str(), sizePixels, &config, OverlayGlyphRanges());
}

OverlayFonts LoadOverlayFontsFrom(HMODULE module, const std::wstring& fontsFolder) {
  OverlayFonts fonts;
  const std::wstring segoe = fontsFolder + L"\\segoeui.ttf";
  fonts.main = LoadOverlayFontResource(kOverlayMainFont, 22.0f, module);
  if (fonts.main != nullptr) {
    AddOverlayFontFile(segoe, 22.0f, true);  // glyphs the face lacks
  } else {
    fonts.main = AddOverlayFontFile(segoe, 22.0f, false);
  }
  if (fonts.main == nullptr) fonts.main = ImGui::GetIO().Fonts->AddFontDefault();
  fonts.label = LoadOverlayFontResource(kOverlayLabelFont, 18.0f, module);
  if (fonts.label == nullptr) fonts.label = fonts.main;
  fonts.title = LoadOverlayFontResource(kOverlayTitleFont, 76.0f, module);
  if (fonts.title == nullptr) fonts.title = AddOverlayFontFile(fontsFolder + L"\\segoeuib.ttf", 76.0f, false);
  if (fonts.title == nullptr) fonts.title = fonts.main;
  ImGui::GetIO().FontDefault = fonts.main;
  return fonts;
}

void LoadOverlayFonts() { CurrentOverlayFonts() = LoadOverlayFontsFrom(OwnModuleHandle(), L"C:\\Windows\\Fonts"); }

}  // namespace qor::client
