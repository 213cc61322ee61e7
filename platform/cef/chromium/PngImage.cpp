#include "platform/cef/chromium/PngImage.h"

#include <spng.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <utility>

namespace cef_chromium {
namespace {

struct ContextFree {
  void operator()(spng_ctx* ctx) const { spng_ctx_free(ctx); }
};

// R and B of each RGBA pixel swapped in place, which makes it BGRA; four pixels at a time where SSE2 is there.
void SwapRedAndBlue(uint8_t* row, size_t pixels) {
  size_t i = 0;
#if defined(__SSE2__)
  const __m128i alphaGreen = _mm_set1_epi32(static_cast<int>(0xFF00FF00u));
  for (; i + 4 <= pixels; i += 4) {
    __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + i * 4));
    __m128i redBlue = _mm_andnot_si128(alphaGreen, v);
    __m128i swapped = _mm_or_si128(_mm_slli_epi32(redBlue, 16), _mm_srli_epi32(redBlue, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + i * 4), _mm_or_si128(_mm_and_si128(v, alphaGreen), swapped));
  }
#endif
  for (; i < pixels; ++i) std::swap(row[i * 4], row[i * 4 + 2]);
}

}  // namespace

bool DecodePng(std::string_view png, BgraImage& image, int maxWidth, int maxHeight) {
  if (maxWidth <= 0 || maxHeight <= 0) return false;
  // The zlib stream's own Adler-32 is not worth computing: libspng stops before the stream's end, where it would
  // be checked, and each chunk's CRC-32 covers the same bytes.
  std::unique_ptr<spng_ctx, ContextFree> ctx(spng_ctx_new(SPNG_CTX_IGNORE_ADLER32));
  if (!ctx || spng_set_png_buffer(ctx.get(), png.data(), png.size()) ||
      spng_set_image_limits(ctx.get(), static_cast<uint32_t>(maxWidth), static_cast<uint32_t>(maxHeight)) ||
      // Nothing in a frame is larger than the frame itself.
      spng_set_chunk_limits(ctx.get(), png.size(), png.size())) {
    return false;
  }
  spng_ihdr ihdr{};
  size_t size = 0;
  if (spng_get_ihdr(ctx.get(), &ihdr) || spng_decoded_image_size(ctx.get(), SPNG_FMT_RGBA8, &size)) return false;
  const size_t stride = size_t{ihdr.width} * 4;
  if (size != stride * ihdr.height) return false;
  // Row by row, each swapped while it is still in the cache.
  if (spng_decode_image(ctx.get(), nullptr, 0, SPNG_FMT_RGBA8, SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE)) {
    return false;
  }
  // The buffer grows with the rows that arrive, so that a small file claiming a large image does not take the
  // whole image's memory before its data runs out. An interlaced image's rows come once for each of its passes,
  // each time with more of their pixels, so its colours are swapped only once all have come.
  const bool interlaced = ihdr.interlace_method != SPNG_INTERLACE_NONE;
  for (;;) {
    spng_row_info info{};
    int ret = spng_get_row_info(ctx.get(), &info);
    if (ret == SPNG_EOI) break;
    if (ret != 0 || info.row_num >= ihdr.height) return false;
    const size_t need = (size_t{info.row_num} + 1) * stride;
    if (image.bgra.size() < need) image.bgra.resize(std::min(size, std::max(need, image.bgra.size() * 2)));
    uint8_t* row = image.bgra.data() + size_t{info.row_num} * stride;
    ret = spng_decode_row(ctx.get(), row, stride);
    if (ret != 0 && ret != SPNG_EOI) return false;
    if (!interlaced) SwapRedAndBlue(row, ihdr.width);
    if (ret == SPNG_EOI) break;
  }
  if (image.bgra.size() < size) return false;
  if (interlaced) SwapRedAndBlue(image.bgra.data(), size / 4);
  // The rest of the file up to its end, so that a cut or damaged tail is not taken for a frame.
  if (spng_decode_chunks(ctx.get())) return false;
  image.bgra.resize(size);
  image.width = static_cast<int>(ihdr.width);
  image.height = static_cast<int>(ihdr.height);
  return true;
}

std::optional<BgraImage> DecodePng(std::string_view png, int maxWidth, int maxHeight) {
  BgraImage image;
  if (!DecodePng(png, image, maxWidth, maxHeight)) return std::nullopt;
  return image;
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Each character's six bits, or 64 for one outside the alphabet.
constexpr std::array<uint8_t, 256> kSextets = [] {
  std::array<uint8_t, 256> table{};
  table.fill(64);
  for (int i = 0; i < 64; ++i) table[static_cast<uint8_t>(kAlphabet[i])] = static_cast<uint8_t>(i);
  return table;
}();
}  // namespace

std::optional<std::string> DecodeBase64(std::string_view text) {
  if (text.size() % 4 != 0) return std::nullopt;
  size_t padding = 0;
  while (padding < 2 && padding < text.size() && text[text.size() - 1 - padding] == '=') ++padding;
  const size_t body = text.size() - padding;
  std::string out(body / 4 * 3 + (padding ? 3 - padding : 0), '\0');
  char* to = out.data();
  size_t i = 0;
  // Whole groups of four characters, three bytes each.
  for (const size_t whole = body / 4 * 4; i < whole; i += 4) {
    uint32_t a = kSextets[static_cast<uint8_t>(text[i])], b = kSextets[static_cast<uint8_t>(text[i + 1])],
             c = kSextets[static_cast<uint8_t>(text[i + 2])], d = kSextets[static_cast<uint8_t>(text[i + 3])];
    if ((a | b | c | d) & 64) return std::nullopt;
    uint32_t v = (a << 18) | (b << 12) | (c << 6) | d;
    *to++ = static_cast<char>(v >> 16);
    *to++ = static_cast<char>((v >> 8) & 0xFF);
    *to++ = static_cast<char>(v & 0xFF);
  }
  if (padding) {
    // The last group: two or three characters before the padding.
    uint32_t v = 0;
    for (size_t k = 0; k < 4 - padding; ++k) {
      uint32_t sextet = kSextets[static_cast<uint8_t>(text[i + k])];
      if (sextet & 64) return std::nullopt;
      v |= sextet << (18 - 6 * k);
    }
    *to++ = static_cast<char>(v >> 16);
    if (padding == 1) *to++ = static_cast<char>((v >> 8) & 0xFF);
  }
  return out;
}

std::string EncodeBase64(std::string_view bytes) {
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  size_t i = 0;
  for (; i + 2 < bytes.size(); i += 3) {
    uint32_t v = (uint32_t{static_cast<uint8_t>(bytes[i])} << 16) |
                 (uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8) | static_cast<uint8_t>(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out.push_back(kAlphabet[(v >> s) & 63]);
  }
  size_t rest = bytes.size() - i;
  if (rest) {
    uint32_t v = uint32_t{static_cast<uint8_t>(bytes[i])} << 16;
    if (rest == 2) v |= uint32_t{static_cast<uint8_t>(bytes[i + 1])} << 8;
    out.push_back(kAlphabet[(v >> 18) & 63]);
    out.push_back(kAlphabet[(v >> 12) & 63]);
    out.push_back(rest == 2 ? kAlphabet[(v >> 6) & 63] : '=');
    out.push_back('=');
  }
  return out;
}

}  // namespace cef_chromium
