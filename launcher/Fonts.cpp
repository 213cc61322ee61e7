#include "launcher/Fonts.h"

#include "shared/Utf.h"

namespace qor::launcher {

const ImWchar* LauncherGlyphRanges() {
  static const ImWchar ranges[] = {0x0020, 0x024F, 0x0400, 0x052F, 0x2000, 0x206F, 0x20AC, 0x20AC, 0x2116, 0x2116, 0};
  return ranges;
}

ImFont* LoadFontResource(HMODULE module, int id, float sizePixels) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(10));  // RT_RCDATA
  if (found == nullptr) {
    return nullptr;
  }
  const DWORD size = SizeofResource(module, found);
  HGLOBAL loaded = LoadResource(module, found);
  void* data = loaded != nullptr ? LockResource(loaded) : nullptr;
  if (data == nullptr || size == 0) {
    return nullptr;
  }
  ImFontConfig config;
  config.FontDataOwnedByAtlas = false;  // resource memory lives as long as the module
  return ImGui::GetIO().Fonts->AddFontFromMemoryTTF(data, static_cast<int>(size), sizePixels, &config,
                                                    LauncherGlyphRanges());
}

ImFont* LoadSystemFont(const std::filesystem::path& fontsFolder, const wchar_t* fileName, float sizePixels) {
  const std::filesystem::path file = fontsFolder / fileName;
  std::error_code error;
  if (!std::filesystem::is_regular_file(file, error)) {
    return nullptr;
  }
  return ImGui::GetIO().Fonts->AddFontFromFileTTF(WideToUtf8(file.wstring()).c_str(), sizePixels, nullptr,
                                                  LauncherGlyphRanges());
}

LauncherFonts LoadFonts(float scale, HMODULE module, const std::filesystem::path& fontsFolder) {
  LauncherFonts fonts;
  // The body font goes first, so it is the atlas's default.
  fonts.body = LoadFontResource(module, kOswaldRegularResource, 19.0f * scale);
  fonts.bold = LoadFontResource(module, kOswaldSemiBoldResource, 19.0f * scale);
  fonts.title = LoadFontResource(module, kRobotoFlexResource, 30.0f * scale);
  fonts.subtitle = LoadFontResource(module, kRobotoFlexResource, 22.0f * scale);
  if (fonts.body == nullptr) {
    fonts.body = LoadSystemFont(fontsFolder, L"segoeui.ttf", 18.0f * scale);
  }
  if (fonts.bold == nullptr) {
    fonts.bold = LoadSystemFont(fontsFolder, L"segoeuib.ttf", 18.0f * scale);
  }
  if (fonts.title == nullptr) {
    fonts.title = LoadSystemFont(fontsFolder, L"segoeuib.ttf", 34.0f * scale);
  }
  if (fonts.subtitle == nullptr) {
    fonts.subtitle = LoadSystemFont(fontsFolder, L"segoeuib.ttf", 24.0f * scale);
  }
  if (fonts.body == nullptr) {
    fonts.body = ImGui::GetIO().Fonts->AddFontDefault();
  }
  if (fonts.bold == nullptr) {
    fonts.bold = fonts.body;
  }
  if (fonts.title == nullptr) {
    fonts.title = fonts.bold;
  }
  if (fonts.subtitle == nullptr) {
    fonts.subtitle = fonts.title;
  }
  // A body font that came from a fallback was not added first; it is the default all the same.
  ImGui::GetIO().FontDefault = fonts.body;
  return fonts;
}

}  // namespace qor::launcher
