#pragma once
// The client console (F11): the log's recent lines with a filter and colours for errors and script lines. It
// runs nothing: the game's debug commands reach into its memory, and no line typed in the game goes to them.

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

namespace qor::client {

class ConsoleWindow {
 public:
  // Its identity in every language; the title goes before it.
  static constexpr const char* kWindowName = "###qor_console";

  bool open() const { return open_; }
  void Toggle() { open_ = !open_; }
  // Needs a current ImGui frame; its close button closes it.
  void Draw();

  // Takes the lines logged since the last call: every thread that logs waits while the ring is copied, so only
  // what is new is. The console keeps as many as the ring.
  void TakeNewLines();
  const std::deque<std::string>& lines() const { return lines_; }

 private:
  // The lines that pass the filter, by index into lines_; worked out again only when either changed.
  const std::vector<size_t>& Shown(const char* filter);

  bool open_ = false;
  std::array<char, 64> filter_{};
  std::deque<std::string> lines_;
  uint64_t seen_ = 0;  // lines of the run taken so far
  std::vector<size_t> shown_;
  std::string shownFilter_;
  bool shownStale_ = true;
};

}  // namespace qor::client
