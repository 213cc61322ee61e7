#include "shared/Sha256.h"

#include <algorithm>
#include <cstdio>
#include <memory>

#include "shared/HexDigit.h"

namespace qor {

std::optional<Sha256Digest> Sha256(const void* data, size_t size) {
  Sha256Hasher hasher;
  // The provider takes at most 2^32 - 1 bytes a call.
  constexpr size_t kPiece = size_t{1} << 30;
  const auto* bytes = static_cast<const uint8_t*>(data);
  for (size_t done = 0; done < size; done += kPiece) hasher.Update(bytes + done, std::min(kPiece, size - done));
  return hasher.Finish();
}

namespace {

constexpr size_t kBlock = size_t{1} << 20;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// One block per thread, kept for the thread's life: reading into a fresh block costs a page fault
// for each of its pages (the system checks the whole buffer), which for a small file outweighs the
// hashing many times over.
uint8_t* Block() {
  thread_local const std::unique_ptr<uint8_t[]> block = std::make_unique_for_overwrite<uint8_t[]>(kBlock);
  return block.get();
}

}  // namespace

std::optional<Sha256Digest> ReadSha256(const std::function<std::optional<size_t>(uint8_t* block, size_t size)>& read) {
  uint8_t* block = Block();
  Sha256Hasher hasher;
  for (;;) {
    const std::optional<size_t> n = read(block, kBlock);
    if (!n) return std::nullopt;
    if (*n == 0) return hasher.Finish();
    hasher.Update(block, *n);
  }
}

std::optional<Sha256Digest> StreamSha256(std::FILE* file) {
  return ReadSha256([file](uint8_t* block, size_t size) -> std::optional<size_t> {
    const size_t n = std::fread(block, 1, size, file);
    if (n == 0 && std::ferror(file)) return std::nullopt;
    return n;
  });
}

std::optional<Sha256Digest> FileSha256(const std::filesystem::path& path) {
#ifdef _WIN32
  std::unique_ptr<std::FILE, FileCloser> file(_wfopen(path.c_str(), L"rb"));
#else
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
#endif
  if (!file) return std::nullopt;
  std::setvbuf(file.get(), nullptr, _IONBF, 0);  // blocks go straight into the hash's buffer
  return StreamSha256(file.get());
}

std::string Sha256Hex(const Sha256Digest& digest) {
  std::string text;
  text.reserve(64);
  for (uint8_t byte : digest) AppendHexByte(text, byte, HexCase::Lower);
  return text;
}

}  // namespace qor
