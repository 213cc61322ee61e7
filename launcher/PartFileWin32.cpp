#include <windows.h>

#include <algorithm>
#include <vector>

#include "launcher/PartFile.h"

namespace qor::launcher {
bool PartFile::Open(const std::filesystem::path& path) {
  Close();
  // DELETE access lets the handle itself rename the file.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  handle_ = handle;
  position_ = 0;
  return true;
}

// Reads and writes go through the file pointer, not an OVERLAPPED offset: under Wine a call given an
// OVERLAPPED also posts its completion to the wineserver, one more round trip for each chunk.
bool PartFile::Seek(uint64_t offset) {
  if (offset == position_) return true;
  LARGE_INTEGER to{};
  to.QuadPart = static_cast<LONGLONG>(offset);
  if (!SetFilePointerEx(handle_, to, nullptr, FILE_BEGIN)) return false;
  position_ = offset;
  return true;
}

bool PartFile::IsOpen() const { return handle_ != nullptr; }

bool PartFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  if (!Seek(offset)) return false;
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    DWORD written = 0;
    const bool ok = WriteFile(handle_, bytes, piece, &written, nullptr) != 0;
    position_ += written;
    if (!ok || written == 0) return false;
    bytes += written;
    size -= written;
  }
  return true;
}

std::optional<Sha256Digest> PartFile::Digest() {
  if (!Seek(0)) return std::nullopt;
  return ReadSha256([&](uint8_t* block, size_t size) -> std::optional<size_t> {
    DWORD read = 0;
    const bool ok = ReadFile(handle_, block, static_cast<DWORD>(size), &read, nullptr) != 0;
    position_ += read;
    if (!ok) return std::nullopt;
    return read;
  });
}

bool PartFile::RenameTo(const std::filesystem::path& target) {
  const std::wstring name = std::filesystem::absolute(target).native();
  std::vector<uint8_t> buffer(sizeof(FILE_RENAME_INFO) + (name.size() + 1) * sizeof(wchar_t));
  auto* info = reinterpret_cast<FILE_RENAME_INFO*>(buffer.data());
  info->ReplaceIfExists = TRUE;
  info->RootDirectory = nullptr;
  info->FileNameLength = static_cast<DWORD>(name.size() * sizeof(wchar_t));
  std::copy(name.begin(), name.end(), info->FileName);
  info->FileName[name.size()] = L'\0';
  return SetFileInformationByHandle(handle_, FileRenameInfo, info, static_cast<DWORD>(buffer.size())) != 0;
}

bool PartFile::Close() {
  if (handle_ == nullptr) return true;
  const bool closed = CloseHandle(handle_) != 0;
  handle_ = nullptr;
  return closed;
}

}  // namespace qor::launcher
