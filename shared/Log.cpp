#include "shared/Log.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <mutex>
#include <thread>

#include "shared/HexDigit.h"
#include "shared/LogFile.h"

namespace qor {
namespace {

constexpr size_t kStampSize = 13;  // "HH:MM:SS.mmm "
constexpr size_t kMarkSize = 64;
constexpr size_t kFaultLineSize = kStampSize + kFaultLogMessageLimit + kMarkSize + 1;
// What the file keeps of its budget for the line that says it is full.
constexpr uint64_t kFileFullRoom = kStampSize + kLogFileFullLine.size() + 1;
constexpr uint64_t kFileFull = ~uint64_t{0};

struct LogState {
  LogState() : recent(kLogRingSize) {
    for (std::string& slot : recent) slot.reserve(kFaultLineSize);
  }

  std::mutex lock;
  // The thread holding the lock (0: none or in passing), so that a fault inside the log can tell it is its own.
  std::atomic<uint64_t> owner{0};
  std::atomic<std::FILE*> file{nullptr};
  // Bytes of lines the file may still take, and has taken (kFileFull once one did not fit: none after it).
  uint64_t fileLineBudget = 0;
  std::atomic<uint64_t> fileBytes{0};
  std::atomic<bool> fileFullWritten{false};
  // A circle of lines whose slots have room made beforehand, so that a line from a fault needs no heap.
  std::vector<std::string> recent;
  size_t next = 0;  // the slot of the next line
  size_t count = 0;
  uint64_t total = 0;      // lines of the run
  uint64_t copiedOut = 0;  // lines that readers copied out
};

LogState& State() {
  // Never destroyed: threads that the program does not end, and a fault's report, may log while its statics go.
  static LogState* const state = new LogState;
  return *state;
}

class Hold {
 public:
  explicit Hold(LogState& state) : state_(state) {
    state_.lock.lock();
    state_.owner = CurrentThreadNumber();
  }
  Hold(LogState& state, std::adopt_lock_t) : state_(state) { state_.owner = CurrentThreadNumber(); }
  ~Hold() {
    state_.owner = 0;
    state_.lock.unlock();
  }
  Hold(const Hold&) = delete;
  Hold& operator=(const Hold&) = delete;

 private:
  LogState& state_;
};

// The written form of one character of a message, and how many bytes of the message it stands for.
struct Unit {
  char text[8];
  size_t size = 0;
  size_t consumed = 1;
};

// "\\xNN" for a byte, "\\uNNNN" for a character.
Unit Escaped(char kind, unsigned value, size_t consumed) {
  const int digits = kind == 'x' ? 2 : 4;
  Unit unit;
  unit.text[0] = '\\';
  unit.text[1] = kind;
  for (int i = 0; i < digits; ++i) unit.text[2 + i] = HexDigitChar(value >> (4 * (digits - 1 - i)), HexCase::Upper);
  unit.size = 2 + static_cast<size_t>(digits);
  unit.consumed = consumed;
  return unit;
}

// U+2028 and U+2029 break lines in some readers; the embeddings, overrides and isolates (U+202A-202E,
// U+2066-2069) turn the rest of a line around. The bytes after E2 of each.
bool IsLineOrDirectionMark(unsigned second, unsigned third) {
  return (second == 0x80 && third >= 0xA8 && third <= 0xAE) || (second == 0x81 && third >= 0xA6 && third <= 0xA9);
}

Unit NextUnit(std::string_view message, size_t at) {
  const auto byte = [&](size_t i) { return static_cast<unsigned char>(message[i]); };
  const unsigned char first = byte(at);
  Unit unit;
  if (first == '\r' || first == '\n') {
    kLogContinuation.copy(unit.text, kLogContinuation.size());
    unit.size = kLogContinuation.size();
    unit.consumed = first == '\r' && at + 1 < message.size() && message[at + 1] == '\n' ? 2 : 1;
    return unit;
  }
  if ((first < 0x20 && first != '\t') || first == 0x7F) return Escaped('x', first, 1);
  if (first < 0x80) {
    unit.text[0] = message[at];
    unit.size = 1;
    return unit;
  }
  // Only well-formed UTF-8 passes: a lenient reader decodes an overlong form (C0 8A) or a stray byte read as
  // Latin-1 (85) as a line break. A character is copied whole or not at all, so that a cut never splits one.
  const size_t length = first >= 0xC2 && first <= 0xDF   ? 2
                        : first >= 0xE0 && first <= 0xEF ? 3
                        : first >= 0xF0 && first <= 0xF4 ? 4
                                                         : 0;
  if (length == 0 || at + length > message.size()) return Escaped('x', first, 1);
  const unsigned second = byte(at + 1);
  const unsigned low = first == 0xE0 ? 0xA0 : first == 0xF0 ? 0x90 : 0x80;
  const unsigned high = first == 0xED ? 0x9F : first == 0xF4 ? 0x8F : 0xBF;
  if (second < low || second > high) return Escaped('x', first, 1);
  size_t n = 2;
  while (n < length && (byte(at + n) & 0xC0) == 0x80) ++n;
  if (n < length) return Escaped('x', first, 1);
  if (length == 2 && first == 0xC2 && second <= 0x9F) {
    return Escaped('u', second, 2);  // C1 controls: NEL breaks lines in some readers
  }
  if (length == 3 && first == 0xE2 && IsLineOrDirectionMark(second, byte(at + 2))) {
    return Escaped('u', 0x2000u | ((second & 0x3Fu) << 6) | (byte(at + 2) & 0x3Fu), 3);
  }
  for (size_t i = 0; i < n; ++i) unit.text[i] = message[at + i];
  unit.size = n;
  unit.consumed = n;
  return unit;
}

// The text without a last character that a cut at its end split.
std::string_view WithoutSplitCharacter(std::string_view text) {
  for (size_t back = 1; back <= 3 && back <= text.size(); ++back) {
    const auto byte = static_cast<unsigned char>(text[text.size() - back]);
    if ((byte & 0xC0) == 0x80) continue;
    const size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
    return length > back ? text.substr(0, text.size() - back) : text;
  }
  return text;
}

// Appends at most `limit` bytes of the message's written form, then the mark when something was left out.
// `message` may be the first bytes only of a message of `size` bytes.
template <typename Out>
void AppendWritten(Out& out, std::string_view message, size_t limit, size_t size) {
  if (message.size() < size) message = WithoutSplitCharacter(message);
  size_t written = 0;
  size_t at = 0;
  while (at < message.size()) {
    const Unit unit = NextUnit(message, at);
    if (written + unit.size > limit) break;
    out.append(unit.text, unit.size);
    written += unit.size;
    at += unit.consumed;
  }
  if (at < size) {
    char mark[kMarkSize];
    const auto result = fmt::format_to_n(mark, sizeof mark, " [cut: {} of {} bytes]", at, size);
    out.append(mark, std::min(result.size, sizeof mark));
  }
}

template <typename Out>
void AppendStamp(Out& out, const LogClock& clock) {
  char stamp[kStampSize + 8];
  const auto result = fmt::format_to_n(stamp, sizeof stamp, "{:02}:{:02}:{:02}.{:03} ", clock.hour, clock.minute,
                                       clock.second, clock.millisecond);
  out.append(stamp, std::min(result.size, sizeof stamp));
}

// A line on the stack, for a thread whose heap may be the one that faulted.
class FaultLine {
 public:
  void append(const char* data, size_t size) {
    const size_t n = std::min(size, sizeof bytes_ - size_);
    std::copy(data, data + n, bytes_ + size_);
    size_ += n;
  }
  std::string_view view() const { return {bytes_, size_}; }

 private:
  char bytes_[kFaultLineSize];
  size_t size_ = 0;
};

// Takes the next slot of the ring; the line is given without its line break.
std::string& NextSlot(LogState& state) {
  std::string& slot = state.recent[state.next];
  state.next = (state.next + 1) % state.recent.size();
  state.count = std::min(state.count + 1, state.recent.size());
  ++state.total;
  return slot;
}

// Takes room for a line of the file; lock-free, for a faulting thread too. Once a line does not fit, none does.
bool TakeFileBytes(LogState& state, size_t size) {
  uint64_t used = state.fileBytes;
  for (;;) {
    if (used > state.fileLineBudget || size > state.fileLineBudget - used) {
      state.fileBytes = kFileFull;
      return false;
    }
    if (state.fileBytes.compare_exchange_weak(used, used + size)) return true;
  }
}

// The line that says the file is full: once, from whichever writer first finds no room, a fault's among them, as
// the process may end right after that one.
void WriteFileFullLine(LogState& state, std::FILE* file, bool direct) {
  if (state.fileFullWritten.exchange(true)) return;
  FaultLine full;
  AppendStamp(full, ReadLogClock());
  full.append(kLogFileFullLine.data(), kLogFileFullLine.size());
  full.append("\n", 1);
  if (direct) {
    WriteStreamDirect(file, full.view().data(), full.view().size());
  } else {
    std::fwrite(full.view().data(), 1, full.view().size(), file);
    std::fflush(file);
  }
}

void WriteHeld(LogState& state, std::string_view line) {
  // The file first: a standard output that blocks (a pipe nobody reads) must not keep the line from it. Each line
  // is flushed, so that the file is whole up to the last line when the process dies, and so that a fault's lines,
  // written past the stream, come after it.
  if (std::FILE* file = state.file) {
    if (TakeFileBytes(state, line.size())) {
      std::fwrite(line.data(), 1, line.size(), file);
      std::fflush(file);
    } else {
      WriteFileFullLine(state, file, false);
    }
  }
  std::fwrite(line.data(), 1, line.size(), stdout);
  std::fflush(stdout);
  NextSlot(state).assign(line.data(), line.size() - 1);
}

// Past the streams' locks and buffers: every holder flushes before it lets go, so nothing of its own is
// buffered ahead of this line.
void WriteFromFault(LogState& state, std::string_view line) {
  std::FILE* file = state.file;
  const bool toFile = file != nullptr && TakeFileBytes(state, line.size());
  if (file != nullptr && !toFile) WriteFileFullLine(state, file, true);
  WriteStreamDirect(toFile ? file : stdout, line.data(), line.size());
}

bool TryLockWithin(std::mutex& lock, std::chrono::milliseconds wait) {
  const auto end = std::chrono::steady_clock::now() + wait;
  while (!lock.try_lock()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::yield();
  }
  return true;
}

// `message` may be the first bytes only of a message of `size` bytes.
std::string FormatLine(const LogClock& clock, std::string_view message, size_t size) {
  std::string line;
  line.reserve(std::min(message.size(), kLogMessageLimit) + 27);
  AppendStamp(line, clock);
  AppendWritten(line, message, kLogMessageLimit, size);
  line.push_back('\n');
  return line;
}

}  // namespace

std::string FormatLogLine(int hour, int minute, int second, int millisecond, std::string_view message) {
  return FormatLine(LogClock{hour, minute, second, millisecond}, message, message.size());
}

void Log(std::string_view message) { LogFirstBytes(message, message.size()); }

void LogFirstBytes(std::string_view head, size_t size) {
  const std::string line = FormatLine(ReadLogClock(), head, std::max(size, head.size()));
  LogState& state = State();
  const Hold hold(state);
  WriteHeld(state, line);
}

FaultLog::FaultLog(std::chrono::milliseconds lockWait) : FaultLog(CurrentThreadNumber(), lockWait) {}

FaultLog::FaultLog(uint64_t faultingThread, std::chrono::milliseconds lockWait)
    : faultingThread_(faultingThread), lockWait_(lockWait) {}

void FaultLog::Write(std::string_view message, size_t size) {
  FaultLine line;
  AppendStamp(line, ReadLogClock());
  AppendWritten(line, message, kFaultLogMessageLimit, size);
  line.append("\n", 1);
  LogState& state = State();
  const uint64_t owner = state.owner;
  const bool mine = owner == faultingThread_ || owner == CurrentThreadNumber();
  if (!mine && TryLockWithin(state.lock, lockWait_)) {
    const Hold hold(state, std::adopt_lock);
    WriteFromFault(state, line.view());
    const std::string_view text = line.view().substr(0, line.view().size() - 1);
    if (text.size() <= state.recent[state.next].capacity()) NextSlot(state).assign(text.data(), text.size());
    return;
  }
  if (!mine) lockWait_ = std::chrono::milliseconds(0);
  WriteFromFault(state, line.view());
}

void LogFromFault(std::string_view message, std::chrono::milliseconds lockWait) { FaultLog(lockWait).Write(message); }

void OpenLogFile(const std::filesystem::path& path, uint64_t budget) {
  LogState& state = State();
  const Hold hold(state);
  if (state.file != nullptr) return;
  state.fileLineBudget = budget > kFileFullRoom ? budget - kFileFullRoom : 0;
  state.fileBytes = 0;
  state.file = OpenSharedLogFile(path);
}

std::vector<std::string> GetRecentLogLines(size_t count) {
  LogState& state = State();
  const Hold hold(state);
  const size_t n = std::min(count, state.count);
  const size_t size = state.recent.size();
  std::vector<std::string> lines;
  lines.reserve(n);
  for (size_t i = 0; i < n; ++i) lines.push_back(state.recent[(state.next + size - n + i) % size]);
  state.copiedOut += n;
  return lines;
}

LogLinesSince GetLogLinesSince(uint64_t seen) {
  LogState& state = State();
  const Hold hold(state);
  LogLinesSince since;
  since.total = state.total;
  if (seen >= state.total) return since;
  const size_t n = static_cast<size_t>(std::min<uint64_t>(state.total - seen, state.count));
  const size_t size = state.recent.size();
  since.lines.reserve(n);
  for (size_t i = 0; i < n; ++i) since.lines.push_back(state.recent[(state.next + size - n + i) % size]);
  state.copiedOut += n;
  return since;
}

uint64_t LogLinesCopiedOut() {
  LogState& state = State();
  const Hold hold(state);
  return state.copiedOut;
}

}  // namespace qor
