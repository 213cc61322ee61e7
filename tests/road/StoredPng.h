#pragma once
// The stand-in's screenshots, read back.

#include <cstdint>
#include <string>
#include <vector>

namespace qor::test {

struct Png {
  uint32_t width = 0;
  uint32_t height = 0;
  std::vector<uint8_t> rgba;
  uint32_t At(uint32_t x, uint32_t y) const {
    const uint8_t* p = &rgba[(static_cast<size_t>(y) * width + x) * 4];
    return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
  }
};

// Reads an RGBA PNG whose image data is stored without compression, with filter 0 on every row, as the
// stand-in writes it; anything else gives an empty image.
Png ReadStoredPng(const std::string& file);

}  // namespace qor::test
