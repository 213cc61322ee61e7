#pragma once
// The ".part" file of one download: written at chunk offsets, read back for its digest when needed, given
// its final name through its own handle (no second open by name, which under Wine costs more than the
// writing) and closed.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <utility>

#include "shared/Sha256.h"

namespace qor::launcher {

class PartFile {
 public:
  PartFile() = default;
  ~PartFile() { Close(); }
  PartFile(PartFile&& other) noexcept { Swap(other); }
  PartFile& operator=(PartFile&& other) noexcept {
    if (this != &other) {
      Close();
      Swap(other);
    }
    return *this;
  }

  // Creates the file, or empties it, for reading and writing.
  bool Open(const std::filesystem::path& path);
  bool IsOpen() const;
  bool WriteAt(uint64_t offset, const void* data, size_t size);
  // SHA-256 of the file's whole content as it now stands.
  std::optional<Sha256Digest> Digest();
  // Gives the open file the name `target`, replacing a file of that name.
  bool RenameTo(const std::filesystem::path& target);
  // False when the system reports an error on closing; closed either way.
  bool Close();

 private:
  void Swap(PartFile& other) noexcept {
#ifdef _WIN32
    std::swap(handle_, other.handle_);
    std::swap(position_, other.position_);
#else
    std::swap(fd_, other.fd_);
    std::swap(path_, other.path_);
#endif
  }

#ifdef _WIN32
  bool Seek(uint64_t offset);
  void* handle_ = nullptr;
  uint64_t position_ = 0;  // the file pointer, so that chunks in order need no seek
#else
  int fd_ = -1;
  std::filesystem::path path_;  // for the rename: a descriptor cannot be renamed
#endif
};

}  // namespace qor::launcher
