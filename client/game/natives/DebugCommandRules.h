#pragma once
// The debug console's command lines: splitting, the command table with each command's least number of words,
// the argument conventions, and the replies that take more than one format call. No game access here.

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "client/game/ScriptValue.h"

namespace qor::client {

enum class DebugCommandId {
  Glua,
  AnimStyle,
  Watch,
  AimAt,
  GetOut,
  Seat,
  SeatObject,
  CarPointer,
  GetIn,
  Fire,
  Probe,
  Freeze,
  NamePed,
  Styles,
  TakeWeapon,
  CloneMove,
  Melee,
  Brain,
  Objects,
  ObjectView,
  TrafficIn,
  RemoteAnimation,
  Remote,
  Entity,
  CallVirtual,
  Native,
  GluaRun,
  AnimationEx,
};

// One known command line with enough words.
struct DebugLine {
  DebugCommandId id;
  std::string line;                // as typed
  std::vector<std::string> words;  // words[0] is the command

  bool Has(size_t i) const { return i < words.size(); }
  const std::string& Word(size_t i) const;  // empty when missing
  // strtoull base 16, an optional 0x accepted.
  uint64_t Hex(size_t i, uint64_t fallback = 0) const;
  // C atoi.
  int Int(size_t i, int fallback = 0) const;
  // C atof.
  double Number(size_t i, double fallback = 0) const;
};

// The line split at every blank; runs of blanks give no empty words.
std::vector<std::string> SplitDebugWords(const std::string& line);

// Null for no words, an unknown command word or too few words.
std::optional<DebugLine> ParseDebugLine(const std::string& line);

// A player or vehicle id typed as an int: ids are 16 bits, so a number beyond them names nobody rather than the
// id it would wrap to.
std::optional<uint16_t> IdNumber(int number);

// "/glua": the code is the line from its seventh byte on, as typed.
std::string GluaCode(const std::string& line);

// "/native": "true" and "false" are booleans, a word strtod reads whole is a number, any other a string.
ScriptValue NativeArgument(const std::string& word);

// "/animx": "loop", "true" or a non-zero number.
bool DebugFlag(const std::string& word);

// A character's walk-style state: the active category and the (current, wanted) pair of categories 0 to 3.
struct WalkStyleRead {
  int32_t active = 0;
  std::pair<int32_t, int32_t> categories[4] = {};
};
// "cat {}" and the four " {}:{}/{}" items; "-" without a style object.
std::string FormatWalkStyleState(const std::optional<WalkStyleRead>& state);
// The four " {}:{}/{}" items alone.
std::string FormatWalkStyleCategories(const WalkStyleRead& state);

// "/objects": the prop models present, in the order found, with how many props wear each.
struct PropModelCount {
  uint64_t key = 0;
  int count = 0;
};
// The model index to make for the index word, none to list instead. With no models there is nothing to make,
// whatever the index: the list says "0 model(s)".
std::optional<size_t> ObjectModelToMake(int index, size_t models);
// The listing: four entries a reply, the rest in one more, then the count.
std::vector<std::string> ObjectListReplies(const std::vector<PropModelCount>& models);

}  // namespace qor::client
