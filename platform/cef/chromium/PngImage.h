#pragma once
// Decoding the PNG paint frames that Chromium sends into the framework's BGRA buffers, alpha kept.

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace cef_chromium {

// The zlib stream's data, or nullopt when it is damaged or inflates past `limit` bytes.
std::optional<std::vector<uint8_t>> Inflate(std::string_view zlib, size_t limit);

struct BgraImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgra;  // rows top first, straight alpha
};

// 8-bit truecolour PNG, with or without alpha, not interlaced (what Chromium's encoder writes); nullopt for
// anything else or a damaged file.
std::optional<BgraImage> DecodePng(std::string_view png);

std::optional<std::string> DecodeBase64(std::string_view text);
std::string EncodeBase64(std::string_view bytes);

}  // namespace cef_chromium
