#pragma once
// The chat's held lines and how they age, and the console's line filter: pure rules.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace qor::client {

struct ChatLine {
  std::string text;
  uint32_t colour = 0xFFFFFF;  // 0xRRGGBB
  double time = 0;             // arrival on the overlay's clock, seconds
};

struct ChatTimings {
  size_t heldLines = 100;
  size_t shownLines = 10;
  double fullSeconds = 15;  // a line stays at full alpha this long while the chat is closed
  double fadeSeconds = 2;   // then fades out over this
};

class ChatHistory {
 public:
  explicit ChatHistory(ChatTimings timings = {}) : timings_(timings) {}

  // Drops the oldest lines beyond the limit.
  void Push(std::string text, uint32_t colour, double now);

  // The newest lines that the chat shows, oldest first.
  std::vector<const ChatLine*> Shown() const;
  // Whether the chat is drawn at all: open, or some line still fading.
  bool Visible(double now, bool open) const;
  double LineAlpha(const ChatLine& line, double now, bool open) const;

  const std::deque<ChatLine>& lines() const { return lines_; }
  const ChatTimings& timings() const { return timings_; }

 private:
  ChatTimings timings_;
  std::deque<ChatLine> lines_;
};

enum class ConsoleLineKind { Plain, Error, Script };

// Colours follow the line's own text, not the filter.
ConsoleLineKind ClassifyConsoleLine(std::string_view line);
// An empty filter passes every line; otherwise a case-sensitive substring match.
bool PassesConsoleFilter(std::string_view line, std::string_view filter);

}  // namespace qor::client
