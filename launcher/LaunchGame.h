#pragma once
// Starting the game with the client library loaded before any of the game's own code runs.

#include <windows.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>

namespace qor::launcher {

// A process handle of its owner's, closed with it. While it is open, the process's id names no other process.
class ProcessHandle {
 public:
  ProcessHandle() = default;
  explicit ProcessHandle(HANDLE handle) : handle_(handle) {}
  ProcessHandle(ProcessHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  ProcessHandle& operator=(ProcessHandle&& other) noexcept;
  ~ProcessHandle();
  // A process is held and has not ended: a zero-time wait on it times out.
  bool Running() const;

 private:
  HANDLE handle_ = nullptr;
};

struct LaunchResult {
  bool ok = false;
  std::string error;  // English, empty when ok
  uint32_t processId = 0;
  ProcessHandle process;  // the game's, when ok
};

inline constexpr std::chrono::milliseconds kReadyWait{10000};

// Blocks the caller: the remote load has no time limit, the ready event is waited for at most `readyWait`.
LaunchResult LaunchGame(const std::wstring& gamePath, const std::wstring& clientPath,
                        std::chrono::milliseconds readyWait = kReadyWait);

// Copies the library to the name the game loads ("x.dll" to "x.running.dll"), and its .pdb when there is one.
std::string CopyClientForRun(const std::wstring& clientPath, std::wstring& runCopyPath);

// Loads the library into the process through a remote LoadLibraryW thread.
std::string InjectLibrary(const std::wstring& libraryPath, HANDLE process);

// The calling thread's last system error: "error {code}" and ": {English message}" when the system has one.
std::string SystemErrorText();

// The system's English message for `code`, line breaks at the end removed; empty when it has none.
std::string SystemMessage(DWORD code);

std::wstring GameExePath(uint8_t edition, const std::wstring& gameFolder);

// Whether `modulePath` (as the system lists it) names the file `libraryPath`; case and separators are ignored.
bool SameModulePath(std::wstring_view modulePath, std::wstring_view libraryPath);

}  // namespace qor::launcher
