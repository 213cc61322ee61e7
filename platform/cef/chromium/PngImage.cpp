#include "platform/cef/chromium/PngImage.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

namespace cef_chromium {
namespace {

class BitReader {
 public:
  explicit BitReader(std::string_view data) : data_(data) {}
  // False once the input has run out.
  bool Bits(int count, uint32_t& out) {
    while (held_ < count) {
      if (pos_ >= data_.size()) return false;
      buffer_ |= static_cast<uint32_t>(static_cast<uint8_t>(data_[pos_++])) << held_;
      held_ += 8;
    }
    out = buffer_ & ((1u << count) - 1);
    buffer_ >>= count;
    held_ -= count;
    return true;
  }
  // Whole bytes already buffered go back to the input.
  void AlignToByte() {
    pos_ -= static_cast<size_t>(held_ / 8);
    buffer_ = 0;
    held_ = 0;
  }
  bool Bytes(size_t count, std::vector<uint8_t>& out) {
    if (data_.size() - pos_ < count) return false;
    out.insert(out.end(), data_.begin() + pos_, data_.begin() + pos_ + count);
    pos_ += count;
    return true;
  }

 private:
  std::string_view data_;
  size_t pos_ = 0;
  uint32_t buffer_ = 0;
  int held_ = 0;
};

// Canonical Huffman code as counts per length and symbols in code order.
struct Huffman {
  std::array<uint16_t, 16> counts{};
  std::array<uint16_t, 320> symbols{};

  bool Build(const uint8_t* lengths, int n) {
    counts.fill(0);
    for (int i = 0; i < n; ++i) ++counts[lengths[i]];
    counts[0] = 0;
    int left = 1;
    for (int len = 1; len < 16; ++len) {
      left = left * 2 - counts[len];
      if (left < 0) return false;  // over-subscribed
    }
    std::array<uint16_t, 16> offsets{};
    for (int len = 1; len < 15; ++len) offsets[len + 1] = offsets[len] + counts[len];
    for (int i = 0; i < n; ++i) {
      if (lengths[i]) symbols[offsets[lengths[i]]++] = static_cast<uint16_t>(i);
    }
    return true;
  }

  int Decode(BitReader& in) const {
    int code = 0, first = 0, index = 0;
    for (int len = 1; len < 16; ++len) {
      uint32_t bit;
      if (!in.Bits(1, bit)) return -1;
      code |= static_cast<int>(bit);
      int count = counts[len];
      if (code - first < count) return symbols[index + (code - first)];
      index += count;
      first = (first + count) << 1;
      code <<= 1;
    }
    return -1;
  }
};

constexpr uint16_t kLengthBase[] = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,  15,  17,  19,  23, 27,
                                    31, 35, 43, 51, 59, 67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr uint8_t kLengthExtra[] = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                    2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr uint16_t kDistBase[] = {1,    2,    3,    4,    5,    7,    9,    13,    17,    25,
                                  33,   49,   65,   97,   129,  193,  257,  385,   513,   769,
                                  1025, 1537, 2049, 3073, 4097, 6145, 8193, 12289, 16385, 24577};
constexpr uint8_t kDistExtra[] = {0, 0, 0, 0, 1, 1, 2, 2,  3,  3,  4,  4,  5,  5,  6,
                                  6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

bool InflateBlock(BitReader& in, const Huffman& lit, const Huffman& dist, std::vector<uint8_t>& out, size_t limit) {
  for (;;) {
    int symbol = lit.Decode(in);
    if (symbol < 0) return false;
    if (symbol < 256) {
      if (out.size() >= limit) return false;
      out.push_back(static_cast<uint8_t>(symbol));
      continue;
    }
    if (symbol == 256) return true;
    symbol -= 257;
    if (symbol >= 29) return false;
    uint32_t extra;
    if (!in.Bits(kLengthExtra[symbol], extra)) return false;
    size_t length = kLengthBase[symbol] + extra;
    int d = dist.Decode(in);
    if (d < 0 || d >= 30) return false;
    if (!in.Bits(kDistExtra[d], extra)) return false;
    size_t distance = kDistBase[d] + extra;
    if (distance > out.size() || out.size() + length > limit) return false;
    size_t from = out.size() - distance;
    for (size_t i = 0; i < length; ++i) out.push_back(out[from + i]);
  }
}

bool DynamicTables(BitReader& in, Huffman& lit, Huffman& dist) {
  uint32_t hlit, hdist, hclen;
  if (!in.Bits(5, hlit) || !in.Bits(5, hdist) || !in.Bits(4, hclen)) return false;
  hlit += 257, hdist += 1, hclen += 4;
  if (hlit > 286 || hdist > 30) return false;
  static constexpr uint8_t kOrder[19] = {16, 17, 18, 0, 8, 7, 9, 6, 10, 5, 11, 4, 12, 3, 13, 2, 14, 1, 15};
  uint8_t lengths[320] = {};
  for (uint32_t i = 0; i < hclen; ++i) {
    uint32_t v;
    if (!in.Bits(3, v)) return false;
    lengths[kOrder[i]] = static_cast<uint8_t>(v);
  }
  Huffman codes;
  if (!codes.Build(lengths, 19)) return false;
  std::memset(lengths, 0, sizeof lengths);
  uint32_t n = 0;
  while (n < hlit + hdist) {
    int symbol = codes.Decode(in);
    if (symbol < 0) return false;
    if (symbol < 16) {
      lengths[n++] = static_cast<uint8_t>(symbol);
      continue;
    }
    uint32_t repeat;
    uint8_t value = 0;
    if (symbol == 16) {
      if (n == 0 || !in.Bits(2, repeat)) return false;
      value = lengths[n - 1];
      repeat += 3;
    } else if (symbol == 17) {
      if (!in.Bits(3, repeat)) return false;
      repeat += 3;
    } else {
      if (!in.Bits(7, repeat)) return false;
      repeat += 11;
    }
    if (n + repeat > hlit + hdist) return false;
    while (repeat--) lengths[n++] = value;
  }
  if (lengths[256] == 0) return false;
  return lit.Build(lengths, static_cast<int>(hlit)) && dist.Build(lengths + hlit, static_cast<int>(hdist));
}

uint32_t BigEndian32(const char* p) {
  auto b = reinterpret_cast<const uint8_t*>(p);
  return (uint32_t{b[0]} << 24) | (uint32_t{b[1]} << 16) | (uint32_t{b[2]} << 8) | b[3];
}

uint8_t Paeth(int a, int b, int c) {
  int p = a + b - c;
  int pa = p > a ? p - a : a - p, pb = p > b ? p - b : b - p, pc = p > c ? p - c : c - p;
  if (pa <= pb && pa <= pc) return static_cast<uint8_t>(a);
  return static_cast<uint8_t>(pb <= pc ? b : c);
}

}  // namespace

std::optional<std::vector<uint8_t>> Inflate(std::string_view zlib, size_t limit) {
  if (zlib.size() < 2) return std::nullopt;
  auto cmf = static_cast<uint8_t>(zlib[0]), flg = static_cast<uint8_t>(zlib[1]);
  if ((cmf & 0x0F) != 8 || ((cmf << 8) | flg) % 31 != 0 || (flg & 0x20)) return std::nullopt;
  BitReader in(zlib.substr(2));
  std::vector<uint8_t> out;
  Huffman fixedLit, fixedDist;
  {
    uint8_t lengths[288];
    std::memset(lengths, 8, 144);
    std::memset(lengths + 144, 9, 112);
    std::memset(lengths + 256, 7, 24);
    std::memset(lengths + 280, 8, 8);
    fixedLit.Build(lengths, 288);
    std::memset(lengths, 5, 30);
    fixedDist.Build(lengths, 30);
  }
  uint32_t last = 0;
  while (!last) {
    uint32_t type;
    if (!in.Bits(1, last) || !in.Bits(2, type)) return std::nullopt;
    if (type == 0) {
      in.AlignToByte();
      std::vector<uint8_t> header;
      if (!in.Bytes(4, header)) return std::nullopt;
      uint16_t len = static_cast<uint16_t>(header[0] | (header[1] << 8));
      uint16_t nlen = static_cast<uint16_t>(header[2] | (header[3] << 8));
      if (len != static_cast<uint16_t>(~nlen) || out.size() + len > limit || !in.Bytes(len, out)) return std::nullopt;
    } else if (type == 1) {
      if (!InflateBlock(in, fixedLit, fixedDist, out, limit)) return std::nullopt;
    } else if (type == 2) {
      Huffman lit, dist;
      if (!DynamicTables(in, lit, dist) || !InflateBlock(in, lit, dist, out, limit)) return std::nullopt;
    } else {
      return std::nullopt;
    }
  }
  // The stream ends with the Adler-32 of the data, which catches damage the blocks themselves let through.
  in.AlignToByte();
  std::vector<uint8_t> trailer;
  if (!in.Bytes(4, trailer)) return std::nullopt;
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < out.size();) {
    // 5552 bytes is the most that cannot overflow the sums between reductions.
    size_t end = std::min(out.size(), i + 5552);
    for (; i < end; ++i) {
      a += out[i];
      b += a;
    }
    a %= 65521;
    b %= 65521;
  }
  uint32_t expected =
      (uint32_t{trailer[0]} << 24) | (uint32_t{trailer[1]} << 16) | (uint32_t{trailer[2]} << 8) | trailer[3];
  if (((b << 16) | a) != expected) return std::nullopt;
  return out;
}

std::optional<BgraImage> DecodePng(std::string_view png) {
  static constexpr char kSignature[] = "\x89PNG\r\n\x1a\n";
  if (png.size() < 8 || png.substr(0, 8) != std::string_view(kSignature, 8)) return std::nullopt;
  size_t pos = 8;
  uint32_t width = 0, height = 0;
  int channels = 0;
  std::string idat;
  bool ended = false;
  while (pos + 12 <= png.size()) {
    uint32_t length = BigEndian32(png.data() + pos);
    std::string_view type = png.substr(pos + 4, 4);
    if (length > png.size() - pos - 12) return std::nullopt;
    std::string_view body = png.substr(pos + 8, length);
    pos += 12 + length;
    if (type == "IHDR") {
      if (length != 13) return std::nullopt;
      width = BigEndian32(body.data());
      height = BigEndian32(body.data() + 4);
      auto depth = static_cast<uint8_t>(body[8]), colour = static_cast<uint8_t>(body[9]);
      if (depth != 8 || body[10] != 0 || body[11] != 0 || body[12] != 0) return std::nullopt;
      channels = colour == 6 ? 4 : colour == 2 ? 3 : 0;
      if (!channels || width == 0 || height == 0 || width > 16384 || height > 16384) return std::nullopt;
    } else if (type == "IDAT") {
      idat.append(body);
    } else if (type == "IEND") {
      ended = true;
      break;
    }
  }
  if (!ended || !channels) return std::nullopt;
  const size_t stride = size_t{width} * channels;
  auto raw = Inflate(idat, (stride + 1) * height);
  if (!raw || raw->size() != (stride + 1) * height) return std::nullopt;

  BgraImage image;
  image.width = static_cast<int>(width);
  image.height = static_cast<int>(height);
  image.bgra.resize(size_t{width} * height * 4);
  std::vector<uint8_t> previous(stride, 0), row(stride);
  for (uint32_t y = 0; y < height; ++y) {
    const uint8_t* line = raw->data() + y * (stride + 1);
    uint8_t filter = line[0];
    if (filter > 4) return std::nullopt;
    for (size_t i = 0; i < stride; ++i) {
      int a = i >= static_cast<size_t>(channels) ? row[i - channels] : 0;
      int b = previous[i];
      int c = i >= static_cast<size_t>(channels) ? previous[i - channels] : 0;
      int predicted = filter == 0 ? 0 : filter == 1 ? a : filter == 2 ? b : filter == 3 ? (a + b) / 2 : Paeth(a, b, c);
      row[i] = static_cast<uint8_t>(line[1 + i] + predicted);
    }
    uint8_t* out = image.bgra.data() + size_t{y} * width * 4;
    for (uint32_t x = 0; x < width; ++x) {
      const uint8_t* p = row.data() + size_t{x} * channels;
      out[x * 4] = p[2];
      out[x * 4 + 1] = p[1];
      out[x * 4 + 2] = p[0];
      out[x * 4 + 3] = channels == 4 ? p[3] : 255;
    }
    previous.swap(row);
  }
  return image;
}

namespace {
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
}

std::optional<std::string> DecodeBase64(std::string_view text) {
  std::string out;
  out.reserve(text.size() / 4 * 3);
  uint32_t buffer = 0;
  int bits = 0;
  size_t padding = 0;
  for (char ch : text) {
    if (ch == '=') {
      ++padding;
      continue;
    }
    if (padding) return std::nullopt;
    const char* at = std::strchr(kAlphabet, ch);
    if (!at || ch == '\0') return std::nullopt;
    buffer = (buffer << 6) | static_cast<uint32_t>(at - kAlphabet);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<char>((buffer >> bits) & 0xFF));
    }
  }
  if (padding > 2 || (text.size() % 4) != 0) return std::nullopt;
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
