#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "launcher/PartFile.h"

namespace qor::launcher {

bool PartFile::Open(const std::filesystem::path& path) {
  Close();
  fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return false;
  path_ = path;
  return true;
}

bool PartFile::IsOpen() const { return fd_ >= 0; }

bool PartFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const ssize_t written = ::pwrite(fd_, bytes, size, static_cast<off_t>(offset));
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes += written;
    offset += static_cast<uint64_t>(written);
    size -= static_cast<size_t>(written);
  }
  return true;
}

std::optional<Sha256Digest> PartFile::Digest() {
  uint64_t offset = 0;
  return ReadSha256([&](uint8_t* block, size_t size) -> std::optional<size_t> {
    for (;;) {
      const ssize_t read = ::pread(fd_, block, size, static_cast<off_t>(offset));
      if (read < 0 && errno == EINTR) continue;
      if (read < 0) return std::nullopt;
      offset += static_cast<uint64_t>(read);
      return static_cast<size_t>(read);
    }
  });
}

bool PartFile::RenameTo(const std::filesystem::path& target) {
  if (std::rename(path_.c_str(), target.c_str()) != 0) return false;
  path_ = target;
  return true;
}

bool PartFile::Close() {
  if (fd_ < 0) return true;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  path_.clear();
  return closed;
}

}  // namespace qor::launcher
