#pragma once
// SHA-256 through the platform's cryptography provider (BCrypt on Windows, libcrypto elsewhere).

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace qor {

using Sha256Digest = std::array<uint8_t, 32>;

// Incremental hash; any failing provider step makes Finish return nothing.
class Sha256Hasher {
 public:
  Sha256Hasher();
  ~Sha256Hasher();
  Sha256Hasher(const Sha256Hasher&) = delete;
  Sha256Hasher& operator=(const Sha256Hasher&) = delete;

  void Update(const void* data, size_t size);
  std::optional<Sha256Digest> Finish();

 private:
  struct State;
  std::unique_ptr<State> state_;
};

std::optional<Sha256Digest> Sha256(const void* data, size_t size);

// Reads the file in 1 MiB blocks; nothing when it can't be opened or read.
std::optional<Sha256Digest> FileSha256(const std::filesystem::path& path);

// The same for an open stream, from where it stands to its end.
std::optional<Sha256Digest> StreamSha256(std::FILE* file);

// The same for any source: `read` fills up to `size` bytes of the block and gives how many it read, 0 at
// the end, nothing when reading failed.
std::optional<Sha256Digest> ReadSha256(const std::function<std::optional<size_t>(uint8_t* block, size_t size)>& read);

// 64 lower-case hexadecimal digits.
std::string Sha256Hex(const Sha256Digest& digest);

}  // namespace qor
