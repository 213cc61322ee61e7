#pragma once
// The client console (F11): the log's recent lines with a filter and colours for errors and script lines, and
// the command line of the game's debug commands.

#include <array>
#include <string>

namespace qor::client {

class IGame;

class ConsoleWindow {
 public:
  bool open() const { return open_; }
  void Toggle() { open_ = !open_; }
  // Needs a current ImGui frame; its close button closes it. A line entered goes to the game's debug commands,
  // and only from here: they reach into the game's memory, so no server, chat or script text may.
  void Draw(IGame* game);

 private:
  void RunCommand(IGame* game);

  bool open_ = false;
  std::array<char, 64> filter_{};
  std::array<char, 256> command_{};
};

}  // namespace qor::client
