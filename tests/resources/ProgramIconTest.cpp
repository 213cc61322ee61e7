// The programs a player sees in the shell carry the product icon: every image of resources/icon/qor.ico, as
// icon group 1 of the built file.

#include <windows.h>

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace qor {
namespace {

using Image = std::vector<uint8_t>;

// A file that the build made, as Wine's drive Z: sees it.
std::wstring BuiltFile(const char* unixPath) {
  std::wstring path = L"Z:";
  for (const char* c = unixPath; *c != '\0'; ++c) path.push_back(*c == '/' ? L'\\' : static_cast<wchar_t>(*c));
  return path;
}

uint32_t Little(const uint8_t* p, int bytes) {
  uint32_t value = 0;
  for (int i = bytes - 1; i >= 0; --i) value = value << 8 | p[i];
  return value;
}

// The images of an icon file, in its directory's order.
std::vector<Image> IconFileImages(const char* path) {
  std::ifstream in(path, std::ios::binary);
  const std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  std::vector<Image> images;
  if (file.size() < 6) return images;
  const uint32_t count = Little(&file[4], 2);
  for (uint32_t i = 0; i < count && 6 + 16 * (i + 1) <= file.size(); ++i) {
    const uint8_t* entry = &file[6 + 16 * i];
    const uint32_t size = Little(entry + 8, 4), offset = Little(entry + 12, 4);
    if (offset + size > file.size()) return {};
    images.emplace_back(file.begin() + offset, file.begin() + offset + size);
  }
  return images;
}

Image ResourceBytes(HMODULE module, const wchar_t* type, WORD id) {
  HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
  if (found == nullptr) return {};
  HGLOBAL loaded = LoadResource(module, found);
  const auto* bytes = static_cast<const uint8_t*>(LockResource(loaded));
  if (bytes == nullptr) return {};
  return Image(bytes, bytes + SizeofResource(module, found));
}

// The images of icon group 1 of a program, in the group's order; empty without the group.
std::vector<Image> ProgramIconImages(const std::wstring& program) {
  HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
  if (module == nullptr) return {};
  std::vector<Image> images;
  const Image group = ResourceBytes(module, RT_GROUP_ICON, 1);
  if (group.size() >= 6) {
    const uint32_t count = Little(&group[4], 2);
    for (uint32_t i = 0; i < count && 6 + 14 * (i + 1) <= group.size(); ++i) {
      const WORD id = static_cast<WORD>(Little(&group[6 + 14 * i + 12], 2));
      images.push_back(ResourceBytes(module, RT_ICON, id));
    }
  }
  FreeLibrary(module);
  return images;
}

TEST(ProgramIcon, EachProgramCarriesEveryImageOfTheProductIcon) {
  const std::vector<Image> product = IconFileImages(QOR_ICON_FILE);
  ASSERT_EQ(product.size(), 4u) << "16, 32, 48 and 64 pixels";
  for (const char* program : {QOR_LAUNCHER_PROGRAM, QOR_CEF_PROGRAM}) {
    SCOPED_TRACE(program);
    const std::vector<Image> images = ProgramIconImages(BuiltFile(program));
    ASSERT_EQ(images.size(), product.size());
    for (size_t i = 0; i < images.size(); ++i) EXPECT_TRUE(images[i] == product[i]) << "image " << i;
  }
}

}  // namespace
}  // namespace qor
