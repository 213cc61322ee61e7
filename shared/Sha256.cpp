#include "shared/Sha256.h"

#include <algorithm>
#include <cstdio>
#include <future>
#include <memory>
#include <system_error>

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

// Two blocks per thread, kept for the thread's life: reading into a fresh block costs a page fault
// for each of its pages (the system checks the whole buffer), which for a small file outweighs the
// hashing many times over.
uint8_t* Blocks() {
  thread_local const std::unique_ptr<uint8_t[]> blocks = std::make_unique_for_overwrite<uint8_t[]>(2 * kBlock);
  return blocks.get();
}

}  // namespace

std::optional<Sha256Digest> StreamSha256(std::FILE* file) {
  uint8_t* current = Blocks();
  uint8_t* next = current + kBlock;
  Sha256Hasher hasher;
  size_t n = std::fread(current, 1, kBlock, file);
  while (n > 0) {
    if (n < kBlock) {  // the end, or an error
      hasher.Update(current, n);
      break;
    }
    // The next block is read while this one is hashed.
    std::future<size_t> ahead;
    try {
      ahead = std::async(std::launch::async, [file, next] { return std::fread(next, 1, kBlock, file); });
    } catch (const std::system_error&) {
    }
    hasher.Update(current, n);
    n = ahead.valid() ? ahead.get() : std::fread(next, 1, kBlock, file);
    std::swap(current, next);
  }
  if (std::ferror(file)) return std::nullopt;
  return hasher.Finish();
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
