#pragma once
// PNG files written with zlib for the tests of the Chromium runtime's frames: rows filtered as asked, the zlib
// stream split over IDAT chunks, and every chunk with its CRC-32.

#include <zlib.h>

#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace qor::test {

inline std::string BigEndian(uint32_t v) {
  return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8), static_cast<char>(v)};
}

inline std::string PngChunk(const std::string& type, const std::string& body) {
  std::string typed = type + body;
  auto crc = crc32(0, reinterpret_cast<const Bytef*>(typed.data()), static_cast<uInt>(typed.size()));
  return BigEndian(static_cast<uint32_t>(body.size())) + typed + BigEndian(static_cast<uint32_t>(crc));
}

// A PNG around a zlib stream given as it is, so that a damaged stream still has chunks with the right checksums.
// `before` are whole chunks put ahead of the data (a palette, its transparency).
inline std::string PngAround(uint32_t width, uint32_t height, int colourType, const std::string& zlib, size_t idatSize,
                             int bitDepth = 8, bool interlaced = false, const std::string& before = {}) {
  std::string png("\x89PNG\r\n\x1a\n", 8);
  std::string header = BigEndian(width) + BigEndian(height);
  header += {static_cast<char>(bitDepth), static_cast<char>(colourType), 0, 0, static_cast<char>(interlaced)};
  png += PngChunk("IHDR", header) + before;
  for (size_t at = 0; at < zlib.size(); at += idatSize) png += PngChunk("IDAT", zlib.substr(at, idatSize));
  return png + PngChunk("IEND", "");
}

inline std::string Compress(const std::string& raw, int level) {
  uLongf size = compressBound(static_cast<uLong>(raw.size()));
  std::string out(size, '\0');
  compress2(reinterpret_cast<Bytef*>(out.data()), &size, reinterpret_cast<const Bytef*>(raw.data()),
            static_cast<uLong>(raw.size()), level);
  out.resize(size);
  return out;
}

inline uint8_t Paeth(int a, int b, int c) {
  int p = a + b - c, pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  return static_cast<uint8_t>(pa <= pb && pa <= pc ? a : pb <= pc ? b : c);
}

// Image rows of `channels` bytes a pixel, each row filtered with the next filter type of `filters`.
inline std::string Filtered(const std::vector<uint8_t>& pixels, int width, int height, int channels,
                            const std::vector<uint8_t>& filters) {
  const size_t stride = static_cast<size_t>(width) * channels;
  std::string raw;
  for (int y = 0; y < height; ++y) {
    uint8_t filter = filters[y % filters.size()];
    raw.push_back(static_cast<char>(filter));
    const uint8_t* row = pixels.data() + y * stride;
    const uint8_t* above = y ? row - stride : nullptr;
    for (size_t i = 0; i < stride; ++i) {
      int a = i >= static_cast<size_t>(channels) ? row[i - channels] : 0, b = above ? above[i] : 0;
      int c = above && i >= static_cast<size_t>(channels) ? above[i - channels] : 0;
      int predicted = filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : filter == 4 ? Paeth(a, b, c) : 0;
      raw.push_back(static_cast<char>(row[i] - predicted));
    }
  }
  return raw;
}

// The seven Adam7 passes of an image of `bytes` bytes a pixel, each pass's rows unfiltered.
inline std::string Adam7(const std::vector<uint8_t>& pixels, int width, int height, int bytes) {
  const int x0[] = {0, 4, 0, 2, 0, 1, 0}, dx[] = {8, 8, 4, 4, 2, 2, 1};
  const int y0[] = {0, 0, 4, 0, 2, 0, 1}, dy[] = {8, 8, 8, 4, 4, 2, 2};
  std::string raw;
  for (int pass = 0; pass < 7; ++pass) {
    if (x0[pass] >= width) continue;
    for (int y = y0[pass]; y < height; y += dy[pass]) {
      raw.push_back(0);
      for (int x = x0[pass]; x < width; x += dx[pass]) {
        const uint8_t* p = pixels.data() + (static_cast<size_t>(y) * width + x) * bytes;
        raw.append(reinterpret_cast<const char*>(p), bytes);
      }
    }
  }
  return raw;
}

// An RGBA frame of one colour, as the screencast would send it.
inline std::string SolidPng(int width, int height, uint32_t rgba) {
  std::vector<uint8_t> pixels;
  for (int i = 0; i < width * height; ++i) {
    pixels.insert(pixels.end(), {static_cast<uint8_t>(rgba >> 24), static_cast<uint8_t>(rgba >> 16),
                                 static_cast<uint8_t>(rgba >> 8), static_cast<uint8_t>(rgba)});
  }
  return PngAround(width, height, 6, Compress(Filtered(pixels, width, height, 4, {1}), 6), 8192);
}

}  // namespace qor::test
