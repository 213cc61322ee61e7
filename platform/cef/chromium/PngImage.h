#pragma once
// Decoding the PNG paint frames that Chromium sends into the framework's BGRA buffers, alpha kept.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace cef_chromium {

struct BgraImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> bgra;  // rows top first, straight alpha
};

// The largest side a frame may have when nobody says: far beyond any view, and what keeps a decompression bomb
// from asking for more than 1 GiB.
inline constexpr int kMaxPngSide = 16384;

// Any PNG that libspng reads, as 8-bit BGRA; nullopt for a damaged or cut file and for one wider or higher than
// the limits (Chromium's frames are never larger than the view).
std::optional<BgraImage> DecodePng(std::string_view png, int maxWidth = kMaxPngSide, int maxHeight = kMaxPngSide);
// The same into an image whose buffer is reused; false (and the image's contents undefined) on failure.
bool DecodePng(std::string_view png, BgraImage& image, int maxWidth = kMaxPngSide, int maxHeight = kMaxPngSide);

std::optional<std::string> DecodeBase64(std::string_view text);
std::string EncodeBase64(std::string_view bytes);

}  // namespace cef_chromium
