#include "launcher/LaunchGame.h"

#include <tlhelp32.h>

#include <cstring>
#include <cwctype>
#include <filesystem>

#include "launcher/LauncherSettings.h"
#include "shared/LauncherClientContract.h"
#include "shared/Log.h"
#include "shared/PathText.h"

namespace qor::launcher {
namespace {

bool FileExists(const std::wstring& path) {
  if (path.empty()) return false;
  return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// The path with its extension (the text after the last dot of the last element) replaced.
std::wstring ReplaceExtension(const std::wstring& path, std::wstring_view extension) {
  const size_t slash = path.find_last_of(L"\\/");
  const size_t dot = path.rfind(L'.');
  const bool hasExtension = dot != std::wstring::npos && (slash == std::wstring::npos || dot > slash);
  return (hasExtension ? path.substr(0, dot) : path) + std::wstring(extension);
}

std::wstring FullPath(const std::wstring& path) {
  const DWORD n = GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (n == 0) return path;
  std::wstring full(n, L'\0');
  const DWORD written = GetFullPathNameW(path.c_str(), n, full.data(), nullptr);
  if (written == 0 || written >= n) return path;
  full.resize(written);
  return full;
}

bool ModuleListedInProcess(DWORD processId, const std::wstring& libraryPath) {
  HANDLE snapshot = INVALID_HANDLE_VALUE;
  // The list may be changing while it is taken; the system then asks for another try.
  for (int attempt = 0; attempt < 10 && snapshot == INVALID_HANDLE_VALUE; ++attempt) {
    snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPMODULE, processId);
    if (snapshot == INVALID_HANDLE_VALUE && GetLastError() != ERROR_BAD_LENGTH) break;
  }
  if (snapshot == INVALID_HANDLE_VALUE) return false;
  const std::wstring wanted = FullPath(libraryPath);
  bool found = false;
  MODULEENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Module32FirstW(snapshot, &entry); more && !found; more = Module32NextW(snapshot, &entry)) {
    found = SameModulePath(entry.szExePath, wanted);
  }
  CloseHandle(snapshot);
  return found;
}

}  // namespace

std::string SystemMessage(DWORD code) {
  wchar_t* buffer = nullptr;
  const DWORD n =
      FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                     nullptr, code, 1033, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
  std::wstring message;
  if (n != 0 && buffer != nullptr) message.assign(buffer, n);
  if (buffer != nullptr) LocalFree(buffer);
  while (!message.empty() && (message.back() == L'\r' || message.back() == L'\n')) message.pop_back();
  return PathToUtf8(message);
}

std::string SystemErrorText() {
  const DWORD code = GetLastError();
  const std::string message = SystemMessage(code);
  return "error " + std::to_string(code) + (message.empty() ? "" : ": ") + message;
}

std::wstring GameExePath(uint8_t edition, const std::wstring& gameFolder) {
  const wchar_t* exe = edition == kEditionClassic ? L"mafia2.exe" : L"Mafia II Definitive Edition.exe";
  return gameFolder + L"\\pc\\" + exe;
}

bool SameModulePath(std::wstring_view modulePath, std::wstring_view libraryPath) {
  if (modulePath.size() != libraryPath.size()) return false;
  for (size_t i = 0; i < modulePath.size(); ++i) {
    wchar_t a = modulePath[i] == L'/' ? L'\\' : modulePath[i];
    wchar_t b = libraryPath[i] == L'/' ? L'\\' : libraryPath[i];
    if (std::towlower(a) != std::towlower(b)) return false;
  }
  return true;
}

std::string CopyClientForRun(const std::wstring& clientPath, std::wstring& runCopyPath) {
  const std::wstring runCopy = ReplaceExtension(clientPath, kRunCopyExtension);
  if (!CopyFileW(clientPath.c_str(), runCopy.c_str(), FALSE)) {
    const DWORD code = GetLastError();
    std::string message = SystemMessage(code);
    if (message.empty()) message = "error " + std::to_string(code);
    return "could not copy " + PathToUtf8(clientPath) + " (is the game still running?): " + message;
  }
  const std::wstring pdb = ReplaceExtension(clientPath, L".pdb");
  if (FileExists(pdb)) CopyFileW(pdb.c_str(), ReplaceExtension(clientPath, kRunCopySymbolsExtension).c_str(), FALSE);
  runCopyPath = runCopy;
  return {};
}

std::string InjectLibrary(const std::wstring& libraryPath, HANDLE process) {
  const SIZE_T size = (libraryPath.size() + 1) * sizeof(wchar_t);
  void* remote = VirtualAllocEx(process, nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
  if (remote == nullptr) return "VirtualAllocEx failed: " + SystemErrorText();
  if (!WriteProcessMemory(process, remote, libraryPath.c_str(), size, nullptr)) {
    std::string error = "WriteProcessMemory failed: " + SystemErrorText();
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return error;
  }
  // kernel32 lies at the same address in every process of a session.
  const FARPROC entry = GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "LoadLibraryW");
  LPTHREAD_START_ROUTINE loadLibrary = nullptr;
  static_assert(sizeof loadLibrary == sizeof entry);
  std::memcpy(&loadLibrary, &entry, sizeof entry);
  HANDLE thread = CreateRemoteThread(process, nullptr, 0, loadLibrary, remote, 0, nullptr);
  if (thread == nullptr) {
    std::string error = "CreateRemoteThread failed: " + SystemErrorText();
    VirtualFreeEx(process, remote, 0, MEM_RELEASE);
    return error;
  }
  WaitForSingleObject(thread, INFINITE);
  DWORD exitCode = 0;
  GetExitCodeThread(thread, &exitCode);
  CloseHandle(thread);
  VirtualFreeEx(process, remote, 0, MEM_RELEASE);
  // The exit code is only the low 32 bits of the module handle, so 0 may be a module loaded at a 4 GiB-aligned
  // address; only a module list without the library makes it a failure.
  if (exitCode == 0 && !ModuleListedInProcess(GetProcessId(process), libraryPath)) {
    return "the game could not load " + PathToUtf8(libraryPath);
  }
  return {};
}

LaunchResult LaunchGame(const std::wstring& gamePath, const std::wstring& clientPath,
                        std::chrono::milliseconds readyWait) {
  LaunchResult result;
  if (!FileExists(gamePath)) {
    result.error = "game not found: " + PathToUtf8(gamePath);
    return result;
  }
  if (!FileExists(clientPath)) {
    result.error = PathToUtf8(clientPath) + " is missing next to the launcher";
    return result;
  }
  std::wstring runCopy;
  result.error = CopyClientForRun(clientPath, runCopy);
  if (!result.error.empty()) return result;
  // The game resolves a relative name against its own folder, which would load some other file or none.
  runCopy = FullPath(runCopy);

  LogFormat("[launcher] starting {}", PathToUtf8(gamePath));
  std::wstring commandLine = L"\"" + gamePath + L"\"";
  const std::wstring workingFolder = ParentFolder(gamePath);
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION game{};
  if (!CreateProcessW(gamePath.c_str(), commandLine.data(), nullptr, nullptr, FALSE, CREATE_SUSPENDED, nullptr,
                      workingFolder.empty() ? nullptr : workingFolder.c_str(), &startup, &game)) {
    result.error = "could not start the game: " + SystemErrorText();
    return result;
  }

  // Made before the library loads, so the client's init thread always finds it.
  const std::wstring eventName = ReadyEventName(game.dwProcessId);
  HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, eventName.c_str());

  LogFormat("[launcher] injecting {}", PathToUtf8(runCopy));
  const std::string injectError = InjectLibrary(runCopy, game.hProcess);
  if (!injectError.empty()) {
    TerminateProcess(game.hProcess, 1);
    if (ready != nullptr) CloseHandle(ready);
    CloseHandle(game.hThread);
    CloseHandle(game.hProcess);
    result.error = injectError;
    return result;
  }

  const DWORD waitMs = static_cast<DWORD>(readyWait.count());
  if (WaitForSingleObject(ready, waitMs) != WAIT_OBJECT_0) {
    Log("[launcher] the client did not report ready in time, starting the game anyway");
  }
  if (ready != nullptr) CloseHandle(ready);
  ResumeThread(game.hThread);
  LogFormat("[launcher] game started (pid {})", game.dwProcessId);
  CloseHandle(game.hThread);
  result.ok = true;
  result.processId = game.dwProcessId;
  result.process = ProcessHandle(game.hProcess);
  return result;
}

ProcessHandle& ProcessHandle::operator=(ProcessHandle&& other) noexcept {
  if (this != &other) {
    if (handle_ != nullptr) CloseHandle(handle_);
    handle_ = std::exchange(other.handle_, nullptr);
  }
  return *this;
}

ProcessHandle::~ProcessHandle() {
  if (handle_ != nullptr) CloseHandle(handle_);
}

bool ProcessHandle::Running() const { return handle_ != nullptr && WaitForSingleObject(handle_, 0) == WAIT_TIMEOUT; }

}  // namespace qor::launcher
