#include <windows.h>

#include <algorithm>
#include <vector>

#include "launcher/PartFile.h"

namespace qor::launcher {
namespace {

OVERLAPPED At(uint64_t offset) {
  OVERLAPPED at{};
  at.Offset = static_cast<DWORD>(offset);
  at.OffsetHigh = static_cast<DWORD>(offset >> 32);
  return at;
}

}  // namespace

bool PartFile::Open(const std::filesystem::path& path) {
  Close();
  // DELETE access lets the handle itself rename the file.
  const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE | DELETE, FILE_SHARE_READ, nullptr,
                                    CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) return false;
  handle_ = handle;
  return true;
}

bool PartFile::IsOpen() const { return handle_ != nullptr; }

bool PartFile::WriteAt(uint64_t offset, const void* data, size_t size) {
  const auto* bytes = static_cast<const uint8_t*>(data);
  while (size > 0) {
    const DWORD piece = size > 0x40000000 ? 0x40000000 : static_cast<DWORD>(size);
    OVERLAPPED at = At(offset);
    DWORD written = 0;
    if (!WriteFile(handle_, bytes, piece, &written, &at) || written == 0) return false;
    bytes += written;
    offset += written;
    size -= written;
  }
  return true;
}

std::optional<Sha256Digest> PartFile::Digest() {
  uint64_t offset = 0;
  return ReadSha256([&](uint8_t* block, size_t size) -> std::optional<size_t> {
    OVERLAPPED at = At(offset);
    DWORD read = 0;
    if (!ReadFile(handle_, block, static_cast<DWORD>(size), &read, &at)) {
      if (GetLastError() == ERROR_HANDLE_EOF) return 0;
      return std::nullopt;
    }
    offset += read;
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
