#include "client/runtime/overlay/ChatHistory.h"

#include <algorithm>

namespace qor::client {

void ChatHistory::Push(std::string text, uint32_t colour, double now) {
  lines_.push_back(ChatLine{std::move(text), colour, now});
  while (lines_.size() > timings_.heldLines) lines_.pop_front();
}

std::vector<const ChatLine*> ChatHistory::Shown() const {
  std::vector<const ChatLine*> shown;
  const size_t count = std::min(lines_.size(), timings_.shownLines);
  for (size_t i = lines_.size() - count; i < lines_.size(); ++i) shown.push_back(&lines_[i]);
  return shown;
}

bool ChatHistory::Visible(double now, bool open) const {
  if (open) return true;
  const double limit = timings_.fullSeconds + timings_.fadeSeconds;
  return std::any_of(lines_.begin(), lines_.end(), [&](const ChatLine& l) { return now - l.time < limit; });
}

double ChatHistory::LineAlpha(const ChatLine& line, double now, bool open) const {
  const double age = now - line.time;
  if (open || age <= timings_.fullSeconds) return 1.0;
  if (timings_.fadeSeconds <= 0) return 0.0;
  return std::clamp(1.0 - (age - timings_.fullSeconds) / timings_.fadeSeconds, 0.0, 1.0);
}

ConsoleLineKind ClassifyConsoleLine(std::string_view line) {
  if (line.find("error") != std::string_view::npos || line.find("crash") != std::string_view::npos) {
    return ConsoleLineKind::Error;
  }
  if (line.find("[script") != std::string_view::npos) return ConsoleLineKind::Script;
  return ConsoleLineKind::Plain;
}

bool PassesConsoleFilter(std::string_view line, std::string_view filter) {
  return filter.empty() || line.find(filter) != std::string_view::npos;
}

}  // namespace qor::client
