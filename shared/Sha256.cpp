#include "shared/Sha256.h"

#include <fstream>
#include <vector>

namespace qor {

std::optional<Sha256Digest> Sha256(const void* data, size_t size) {
  Sha256Hasher hasher;
  // The provider takes at most 2^32 - 1 bytes a call.
  constexpr size_t kPiece = size_t{1} << 30;
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t done = 0; done < size; done += kPiece) hasher.Update(bytes + done, std::min(kPiece, size - done));
  return hasher.Finish();
}

std::optional<Sha256Digest> FileSha256(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  Sha256Hasher hasher;
  std::vector<char> block(size_t{1} << 20);
  while (in) {
    in.read(block.data(), static_cast<std::streamsize>(block.size()));
    const std::streamsize n = in.gcount();
    if (n > 0) hasher.Update(block.data(), static_cast<size_t>(n));
  }
  if (in.bad()) return std::nullopt;
  return hasher.Finish();
}

std::string Sha256Hex(const Sha256Digest& digest) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string text;
  text.reserve(64);
  for (uint8_t byte : digest) {
    text.push_back(kHex[byte >> 4]);
    text.push_back(kHex[byte & 15]);
  }
  return text;
}

}  // namespace qor
