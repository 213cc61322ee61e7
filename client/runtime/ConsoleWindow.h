#pragma once
// The client console (F11): the log's recent lines with a filter and colours for errors and script lines. It
// runs nothing: the game's debug commands reach into its memory, and no line typed in the game goes to them.

#include <array>

namespace qor::client {

class ConsoleWindow {
 public:
  // Its identity in every language; the title goes before it.
  static constexpr const char* kWindowName = "###qor_console";

  bool open() const { return open_; }
  void Toggle() { open_ = !open_; }
  // Needs a current ImGui frame; its close button closes it.
  void Draw();

 private:
  bool open_ = false;
  std::array<char, 64> filter_{};
};

}  // namespace qor::client
