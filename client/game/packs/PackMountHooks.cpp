#include "client/game/packs/PackMountHooks.h"

#include <windows.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <vector>

#include "client/game/packs/PackContentFile.h"
#include "client/game/packs/PackMount.h"
#include "platform/hook/HookEngine.h"
#include "shared/Log.h"
#include "shared/ModuleDirectory.h"
#include "shared/PathText.h"
#include "shared/Utf.h"

namespace qor::client {
namespace {

struct VirtualListing {
  std::vector<WIN32_FIND_DATAW> records;
  size_t next = 1;  // the first record goes back with the handle
};

// The hooks stay for the life of the process, to its very end, so their state is never destroyed:
// the game's threads still open files while the process exits.
struct MountState {
  std::wstring virtualRoot;
  std::vector<PackMount> mounts;
  // Off until every hook is in place; a hook that fails switches the mounts off, never the list.
  std::atomic<bool> active{false};
  std::mutex listingLock;
  std::set<VirtualListing*> listings;
};

MountState& State() {
  static MountState* state = new MountState;
  return *state;
}

decltype(&CreateFileW) g_realCreateFileW;
decltype(&CreateFileA) g_realCreateFileA;
decltype(&GetFileAttributesW) g_realGetFileAttributesW;
decltype(&GetFileAttributesA) g_realGetFileAttributesA;
decltype(&GetFileAttributesExW) g_realGetFileAttributesExW;
decltype(&FindFirstFileExW) g_realFindFirstFileExW;
decltype(&FindFirstFileW) g_realFindFirstFileW;
decltype(&FindFirstFileA) g_realFindFirstFileA;
decltype(&FindNextFileW) g_realFindNextFileW;
decltype(&FindNextFileA) g_realFindNextFileA;
decltype(&FindClose) g_realFindClose;

std::wstring FullPath(const wchar_t* path) {
  wchar_t buffer[520];
  const DWORD n = GetFullPathNameW(path, 520, buffer, nullptr);
  if (n == 0 || n >= 520) return path;
  return std::wstring(buffer, n);
}

std::wstring AnsiToWide(const char* text) {
  if (text == nullptr) return {};
  const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
  if (n <= 0) return {};
  std::wstring wide(static_cast<size_t>(n - 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text, -1, wide.data(), n);
  return wide;
}

bool PathUnderVirtualRoot(const wchar_t* path, std::wstring& pattern) {
  if (!State().active || path == nullptr) return false;
  const auto found = PatternUnderRoot(FullPath(path), State().virtualRoot);
  if (!found) return false;
  pattern = *found;
  return true;
}

void LogPackRedirect(const char* operation, const std::wstring& given, const std::wstring& target) {
  LogFormat("[dlc] {} {} -> {}", operation, WideToUtf8(given), WideToUtf8(target));
}

void FindDataWideToAnsi(const WIN32_FIND_DATAW& wide, WIN32_FIND_DATAA& ansi) {
  std::memset(&ansi, 0, sizeof ansi);
  ansi.dwFileAttributes = wide.dwFileAttributes;
  ansi.ftCreationTime = wide.ftCreationTime;
  ansi.ftLastAccessTime = wide.ftLastAccessTime;
  ansi.ftLastWriteTime = wide.ftLastWriteTime;
  ansi.nFileSizeHigh = wide.nFileSizeHigh;
  ansi.nFileSizeLow = wide.nFileSizeLow;
  // 259 bytes at most, so the terminator always fits.
  const int n = WideCharToMultiByte(CP_ACP, 0, wide.cFileName, -1, nullptr, 0, nullptr, nullptr);
  std::string name(static_cast<size_t>(n > 0 ? n : 1), '\0');
  if (n > 0) WideCharToMultiByte(CP_ACP, 0, wide.cFileName, -1, name.data(), n, nullptr, nullptr);
  const size_t length = std::min(std::strlen(name.c_str()), sizeof ansi.cFileName - 1);
  std::memcpy(ansi.cFileName, name.data(), length);
}

HANDLE ListVirtualFolder(const wchar_t* searchPath, const std::wstring& pattern, WIN32_FIND_DATAW* data) {
  auto* listing = new VirtualListing;
  WIN32_FIND_DATAW record;
  HANDLE real = g_realFindFirstFileExW(searchPath, FindExInfoStandard, &record, FindExSearchNameMatch, nullptr, 0);
  if (real != INVALID_HANDLE_VALUE) {
    do listing->records.push_back(record);
    while (g_realFindNextFileW(real, &record));
    g_realFindClose(real);
  }
  for (const PackMount& mount : State().mounts) {
    if (!WildcardMatch(pattern, mount.virtualName)) continue;
    WIN32_FIND_DATAW entry;
    std::memset(&entry, 0, sizeof entry);
    entry.dwFileAttributes = FILE_ATTRIBUTE_DIRECTORY;
    WIN32_FILE_ATTRIBUTE_DATA attributes;
    if (g_realGetFileAttributesExW(mount.packFolder.c_str(), GetFileExInfoStandard, &attributes)) {
      entry.ftCreationTime = attributes.ftCreationTime;
      entry.ftLastAccessTime = attributes.ftLastAccessTime;
      entry.ftLastWriteTime = attributes.ftLastWriteTime;
    }
    wcsncpy(entry.cFileName, mount.virtualName.c_str(), MAX_PATH - 1);
    listing->records.push_back(entry);
    LogFormat("[dlc] listing {}: added {}", WideToUtf8(searchPath), WideToUtf8(mount.virtualName));
  }
  if (listing->records.empty()) {
    delete listing;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  *data = listing->records[0];
  std::lock_guard guard(State().listingLock);
  State().listings.insert(listing);
  return reinterpret_cast<HANDLE>(listing);
}

VirtualListing* FindListing(HANDLE handle) {
  std::lock_guard guard(State().listingLock);
  auto* listing = reinterpret_cast<VirtualListing*>(handle);
  return State().listings.count(listing) ? listing : nullptr;
}

HANDLE WINAPI HookCreateFileW(LPCWSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                              DWORD disposition, DWORD flags, HANDLE templateFile) {
  const std::wstring target = name != nullptr ? RedirectPackPath(name) : std::wstring();
  if (target.empty()) return g_realCreateFileW(name, access, share, security, disposition, flags, templateFile);
  LogPackRedirect("open", name, target);
  return g_realCreateFileW(target.c_str(), access, share, security, disposition, flags, templateFile);
}

HANDLE WINAPI HookCreateFileA(LPCSTR name, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security, DWORD disposition,
                              DWORD flags, HANDLE templateFile) {
  const std::wstring wide = AnsiToWide(name);
  const std::wstring target = name != nullptr ? RedirectPackPath(wide) : std::wstring();
  if (target.empty()) return g_realCreateFileA(name, access, share, security, disposition, flags, templateFile);
  LogPackRedirect("open", wide, target);
  return g_realCreateFileW(target.c_str(), access, share, security, disposition, flags, templateFile);
}

DWORD WINAPI HookGetFileAttributesW(LPCWSTR name) {
  const std::wstring target = name != nullptr ? RedirectPackPath(name) : std::wstring();
  return g_realGetFileAttributesW(target.empty() ? name : target.c_str());
}

DWORD WINAPI HookGetFileAttributesA(LPCSTR name) {
  const std::wstring target = name != nullptr ? RedirectPackPath(AnsiToWide(name)) : std::wstring();
  return target.empty() ? g_realGetFileAttributesA(name) : g_realGetFileAttributesW(target.c_str());
}

BOOL WINAPI HookGetFileAttributesExW(LPCWSTR name, GET_FILEEX_INFO_LEVELS level, LPVOID information) {
  const std::wstring target = name != nullptr ? RedirectPackPath(name) : std::wstring();
  return g_realGetFileAttributesExW(target.empty() ? name : target.c_str(), level, information);
}

HANDLE WINAPI HookFindFirstFileExW(LPCWSTR name, FINDEX_INFO_LEVELS level, LPVOID data, FINDEX_SEARCH_OPS search,
                                   LPVOID filter, DWORD flags) {
  std::wstring pattern;
  if (PathUnderVirtualRoot(name, pattern))
    return ListVirtualFolder(name, pattern, static_cast<WIN32_FIND_DATAW*>(data));
  const std::wstring target = name != nullptr ? RedirectPackPath(name) : std::wstring();
  return g_realFindFirstFileExW(target.empty() ? name : target.c_str(), level, data, search, filter, flags);
}

HANDLE WINAPI HookFindFirstFileW(LPCWSTR name, LPWIN32_FIND_DATAW data) {
  std::wstring pattern;
  if (PathUnderVirtualRoot(name, pattern)) return ListVirtualFolder(name, pattern, data);
  const std::wstring target = name != nullptr ? RedirectPackPath(name) : std::wstring();
  return g_realFindFirstFileW(target.empty() ? name : target.c_str(), data);
}

HANDLE WINAPI HookFindFirstFileA(LPCSTR name, LPWIN32_FIND_DATAA data) {
  const std::wstring wide = AnsiToWide(name);
  std::wstring pattern;
  WIN32_FIND_DATAW record;
  if (name != nullptr && PathUnderVirtualRoot(wide.c_str(), pattern)) {
    HANDLE handle = ListVirtualFolder(wide.c_str(), pattern, &record);
    if (handle != INVALID_HANDLE_VALUE) FindDataWideToAnsi(record, *data);
    return handle;
  }
  const std::wstring target = name != nullptr ? RedirectPackPath(wide) : std::wstring();
  if (target.empty()) return g_realFindFirstFileA(name, data);
  HANDLE handle = g_realFindFirstFileW(target.c_str(), &record);
  if (handle != INVALID_HANDLE_VALUE) FindDataWideToAnsi(record, *data);
  return handle;
}

BOOL NextRecord(VirtualListing* listing, WIN32_FIND_DATAW* data) {
  if (listing->next >= listing->records.size()) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  *data = listing->records[listing->next++];
  return TRUE;
}

BOOL WINAPI HookFindNextFileW(HANDLE handle, LPWIN32_FIND_DATAW data) {
  if (VirtualListing* listing = FindListing(handle)) return NextRecord(listing, data);
  return g_realFindNextFileW(handle, data);
}

BOOL WINAPI HookFindNextFileA(HANDLE handle, LPWIN32_FIND_DATAA data) {
  VirtualListing* listing = FindListing(handle);
  if (listing == nullptr) return g_realFindNextFileA(handle, data);
  WIN32_FIND_DATAW record;
  if (!NextRecord(listing, &record)) return FALSE;
  FindDataWideToAnsi(record, *data);
  return TRUE;
}

BOOL WINAPI HookFindClose(HANDLE handle) {
  {
    std::lock_guard guard(State().listingLock);
    auto* listing = reinterpret_cast<VirtualListing*>(handle);
    if (State().listings.erase(listing) > 0) {
      delete listing;
      return TRUE;
    }
  }
  return g_realFindClose(handle);
}

struct HookTarget {
  const char* name;
  void* detour;
  void** trampoline;
};

bool HookAll() {
  HMODULE kernel32 = GetModuleHandleW(L"kernel32.dll");
  const HookTarget targets[] = {
      {"CreateFileW", reinterpret_cast<void*>(HookCreateFileW), reinterpret_cast<void**>(&g_realCreateFileW)},
      {"CreateFileA", reinterpret_cast<void*>(HookCreateFileA), reinterpret_cast<void**>(&g_realCreateFileA)},
      {"GetFileAttributesW", reinterpret_cast<void*>(HookGetFileAttributesW),
       reinterpret_cast<void**>(&g_realGetFileAttributesW)},
      {"GetFileAttributesA", reinterpret_cast<void*>(HookGetFileAttributesA),
       reinterpret_cast<void**>(&g_realGetFileAttributesA)},
      {"GetFileAttributesExW", reinterpret_cast<void*>(HookGetFileAttributesExW),
       reinterpret_cast<void**>(&g_realGetFileAttributesExW)},
      {"FindFirstFileExW", reinterpret_cast<void*>(HookFindFirstFileExW),
       reinterpret_cast<void**>(&g_realFindFirstFileExW)},
      {"FindFirstFileW", reinterpret_cast<void*>(HookFindFirstFileW), reinterpret_cast<void**>(&g_realFindFirstFileW)},
      {"FindFirstFileA", reinterpret_cast<void*>(HookFindFirstFileA), reinterpret_cast<void**>(&g_realFindFirstFileA)},
      {"FindNextFileW", reinterpret_cast<void*>(HookFindNextFileW), reinterpret_cast<void**>(&g_realFindNextFileW)},
      {"FindNextFileA", reinterpret_cast<void*>(HookFindNextFileA), reinterpret_cast<void**>(&g_realFindNextFileA)},
      {"FindClose", reinterpret_cast<void*>(HookFindClose), reinterpret_cast<void**>(&g_realFindClose)},
  };
  for (const HookTarget& target : targets) {
    void* function = kernel32 != nullptr ? reinterpret_cast<void*>(GetProcAddress(kernel32, target.name)) : nullptr;
    if (function == nullptr || hook::CreateHook(function, target.detour, target.trampoline) != hook::HookStatus::Ok ||
        hook::EnableHook(function) != hook::HookStatus::Ok) {
      LogFormat("[dlc] couldn't hook {}", target.name);
      return false;
    }
  }
  return true;
}

}  // namespace

std::wstring RedirectPackPath(const std::wstring& path) {
  if (!State().active) return {};
  return RedirectFullPath(FullPath(path.c_str()), State().virtualRoot, State().mounts);
}

int MountContentPacks(const std::wstring& packsFolder) {
  std::error_code ec;
  if (packsFolder.empty() || !std::filesystem::is_directory(packsFolder, ec)) return 0;
  const std::wstring gameFolder = ParentFolder(GetModuleFilePath(nullptr));
  State().virtualRoot = ToLowerWide(gameFolder + L"\\dlcs");

  std::error_code listError;
  const std::vector<PackMount> found = CollectPackMounts(packsFolder, &listError);
  if (listError) LogFormat("[dlc] couldn't list all packs in {}: {}", WideToUtf8(packsFolder), listError.message());
  int order = 1000;
  for (const PackMount& mount : found) {
    std::error_code exists;
    if (!std::filesystem::exists(mount.packFolder / "content", exists) &&
        WritePackContentFile(mount, order, std::filesystem::path(gameFolder) / "sds") ==
            ContentFileResult::WalkFailed) {
      LogFormat("[dlc] couldn't read pack {}, skipped", WideToUtf8(mount.packFolder.wstring()));
      continue;
    }
    State().mounts.push_back(mount);
    LogFormat("[dlc] pack {} from {}", WideToUtf8(mount.virtualName), WideToUtf8(mount.packFolder.wstring()));
    ++order;
  }
  if (State().mounts.empty()) return 0;
  if (!HookAll()) return 0;
  State().active = true;
  LogFormat("[dlc] {} pack(s) mounted under {}", State().mounts.size(), WideToUtf8(State().virtualRoot));
  return static_cast<int>(State().mounts.size());
}

}  // namespace qor::client
