#include "tests/road/StoredPng.h"

#include <cstring>

namespace qor::test {
namespace {

uint32_t BigEndian(const uint8_t* p) {
  return static_cast<uint32_t>(p[0]) << 24 | static_cast<uint32_t>(p[1]) << 16 | static_cast<uint32_t>(p[2]) << 8 |
         p[3];
}

}  // namespace

Png ReadStoredPng(const std::string& file) {
  Png png;
  const auto* d = reinterpret_cast<const uint8_t*>(file.data());
  if (file.size() < 8 || std::memcmp(d, "\x89PNG\r\n\x1a\n", 8) != 0) return png;
  std::vector<uint8_t> zlib;
  for (size_t at = 8; at + 12 <= file.size();) {
    const uint32_t length = BigEndian(d + at);
    if (at + 12 + length > file.size()) return {};
    const std::string type(file.data() + at + 4, 4);
    if (type == "IHDR") {
      png.width = BigEndian(d + at + 8);
      png.height = BigEndian(d + at + 12);
    } else if (type == "IDAT") {
      zlib.insert(zlib.end(), d + at + 8, d + at + 8 + length);
    }
    at += 12 + length;
  }
  std::vector<uint8_t> raw;
  for (size_t at = 2; at + 5 <= zlib.size();) {
    const bool last = (zlib[at] & 1) != 0;
    if ((zlib[at] & 6) != 0) return {};  // not a stored block
    const size_t n = zlib[at + 1] | zlib[at + 2] << 8;
    if (at + 5 + n > zlib.size()) return {};
    raw.insert(raw.end(), zlib.begin() + static_cast<long>(at + 5), zlib.begin() + static_cast<long>(at + 5 + n));
    at += 5 + n;
    if (last) break;
  }
  const size_t rowBytes = static_cast<size_t>(png.width) * 4 + 1;
  if (png.width == 0 || raw.size() != rowBytes * png.height) return {};
  for (uint32_t y = 0; y < png.height; ++y) {
    if (raw[y * rowBytes] != 0) return {};
    png.rgba.insert(png.rgba.end(), raw.begin() + static_cast<long>(y * rowBytes + 1),
                    raw.begin() + static_cast<long>((y + 1) * rowBytes));
  }
  return png;
}

}  // namespace qor::test
