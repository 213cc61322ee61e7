#pragma once
// The one log of each program: standard output, the log file and a ring of recent lines.
// One call is one line: a line break of the message starts an indented continuation, any other control
// character is written escaped, and a long message is cut with a mark.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <fmt/format.h>

namespace qor {

inline constexpr size_t kLogRingSize = 1000;
// Bytes of a message's written form; the rest is cut, at a character boundary, with " [cut: N of M bytes]".
inline constexpr size_t kLogMessageLimit = 4096;
// What a line break of a message becomes: no text of a message can begin a line of the file.
inline constexpr std::string_view kLogContinuation = "\n    ";

void Log(std::string_view message);

// The line of a message of `size` bytes that begins with `head`, for a caller that need not put a huge message
// together whole: given its first kLogMessageLimit bytes or more, the line is the one the whole message makes.
void LogFirstBytes(std::string_view head, size_t size);

// Format strings are fixed literals; text from outside is always an argument.
template <typename... Args>
void LogFormat(fmt::format_string<Args...> format, Args&&... args) {
  Log(fmt::format(format, std::forward<Args>(args)...));
}

// How long a faulting thread waits for another thread's hold of the log before writing around it.
inline constexpr std::chrono::milliseconds kFaultLogLockWait{100};
// Bytes of a message logged from a fault; the line is built on the stack.
inline constexpr size_t kFaultLogMessageLimit = 1024;

// The lines of one report from a thread that may have faulted anywhere, inside the log itself too. It takes no
// heap and no stream lock, never waits for a hold of the log by the thread that faulted (the writer's own, or
// the one a helper thread reports for), nor longer than `lockWait` for another's; once such a wait ran out,
// the report's later lines do not wait again. A line goes to the file, or to standard output when no file is
// open (a pipe that nobody reads must not stop a report), and to the ring only while the lock is had.
class FaultLog {
 public:
  // For a fault of the calling thread.
  explicit FaultLog(std::chrono::milliseconds lockWait = kFaultLogLockWait);
  // For a fault of the thread with this number (its id, on Windows).
  FaultLog(uint64_t faultingThread, std::chrono::milliseconds lockWait);

  void Write(std::string_view message) { Write(message, message.size()); }

  template <typename... Args>
  void Format(fmt::format_string<Args...> format, Args&&... args) {
    char buffer[kFaultLogMessageLimit];
    const auto result = fmt::format_to_n(buffer, sizeof buffer, format, std::forward<Args>(args)...);
    Write(std::string_view(buffer, result.size < sizeof buffer ? result.size : sizeof buffer), result.size);
  }

 private:
  // `message` is the first bytes of one of `size` bytes.
  void Write(std::string_view message, size_t size);

  uint64_t faultingThread_;
  std::chrono::milliseconds lockWait_;
};

// One line of a fault of the calling thread.
void LogFromFault(std::string_view message, std::chrono::milliseconds lockWait = kFaultLogLockWait);

template <typename... Args>
void LogFormatFromFault(fmt::format_string<Args...> format, Args&&... args) {
  FaultLog().Format(format, std::forward<Args>(args)...);
}

// Bytes the log file may take in one run: a script that prints without end must not fill the player's disk.
// Past it the file gets kLogFileFullLine, and the lines after it go to standard output and the ring only.
inline constexpr uint64_t kLogFileBudget = uint64_t{64} << 20;
inline constexpr std::string_view kLogFileFullLine =
    "[log] the log file reached its limit: further lines go to the console and the ring only";

// Truncates the file; other processes may read, write and delete it while it is open.
// A second call changes nothing.
void OpenLogFile(const std::filesystem::path& path, uint64_t budget = kLogFileBudget);

// The newest lines of the ring, oldest first, at most `count`.
std::vector<std::string> GetRecentLogLines(size_t count = kLogRingSize);

// The lines that went into the ring after the first `seen` lines of the run, oldest first: all of them while
// the ring still holds them, else the ring's whole content. `total` counts the lines of the run so far.
struct LogLinesSince {
  std::vector<std::string> lines;
  uint64_t total = 0;
};
LogLinesSince GetLogLinesSince(uint64_t seen);

// How many lines the readers of the ring have copied out of it in this run, under the log's lock.
uint64_t LogLinesCopiedOut();

// The line as written: "HH:MM:SS.mmm message\n", the message in its written form.
std::string FormatLogLine(int hour, int minute, int second, int millisecond, std::string_view message);

}  // namespace qor
