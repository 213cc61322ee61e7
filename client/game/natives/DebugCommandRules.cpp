#include "client/game/natives/DebugCommandRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace qor::client {
namespace {

struct CommandWords {
  const char* word;
  DebugCommandId id;
  size_t leastWords;
};

constexpr CommandWords kCommands[] = {
    {"/glua", DebugCommandId::Glua, 1},
    {"/animstyle", DebugCommandId::AnimStyle, 2},
    {"/watch", DebugCommandId::Watch, 2},
    {"/aimat", DebugCommandId::AimAt, 3},
    {"/getout", DebugCommandId::GetOut, 1},
    {"/seat", DebugCommandId::Seat, 1},
    {"/seatobj", DebugCommandId::SeatObject, 3},
    {"/carptr", DebugCommandId::CarPointer, 2},
    {"/getin", DebugCommandId::GetIn, 3},
    {"/fire", DebugCommandId::Fire, 2},
    {"/probe", DebugCommandId::Probe, 2},
    {"/freeze", DebugCommandId::Freeze, 1},
    {"/nameped", DebugCommandId::NamePed, 3},
    {"/styles", DebugCommandId::Styles, 1},
    {"/takeweapon", DebugCommandId::TakeWeapon, 3},
    {"/clonemove", DebugCommandId::CloneMove, 3},
    {"/melee", DebugCommandId::Melee, 2},
    {"/brain", DebugCommandId::Brain, 2},
    {"/objects", DebugCommandId::Objects, 1},
    {"/objview", DebugCommandId::ObjectView, 2},
    {"/traffic_in", DebugCommandId::TrafficIn, 1},
    {"/ranim", DebugCommandId::RemoteAnimation, 3},
    {"/remote", DebugCommandId::Remote, 2},
    {"/entity", DebugCommandId::Entity, 2},
    {"/callv", DebugCommandId::CallVirtual, 3},
    {"/native", DebugCommandId::Native, 3},
    {"/gluarun", DebugCommandId::GluaRun, 3},
    {"/animx", DebugCommandId::AnimationEx, 1},
};

const std::string kNoWord;

}  // namespace

const std::string& DebugLine::Word(size_t i) const { return Has(i) ? words[i] : kNoWord; }

uint64_t DebugLine::Hex(size_t i, uint64_t fallback) const {
  return Has(i) ? std::strtoull(words[i].c_str(), nullptr, 16) : fallback;
}

int DebugLine::Int(size_t i, int fallback) const { return Has(i) ? std::atoi(words[i].c_str()) : fallback; }

double DebugLine::Number(size_t i, double fallback) const { return Has(i) ? std::atof(words[i].c_str()) : fallback; }

std::vector<std::string> SplitDebugWords(const std::string& line) {
  std::vector<std::string> words;
  size_t at = 0;
  while (at < line.size()) {
    const size_t end = std::min(line.find(' ', at), line.size());
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end + 1;
  }
  return words;
}

std::optional<DebugLine> ParseDebugLine(const std::string& line) {
  std::vector<std::string> words = SplitDebugWords(line);
  if (words.empty()) return std::nullopt;
  for (const CommandWords& c : kCommands) {
    if (words[0] != c.word) continue;
    if (words.size() < c.leastWords) return std::nullopt;
    return DebugLine{c.id, line, std::move(words)};
  }
  return std::nullopt;
}

std::optional<uint16_t> IdNumber(int number) {
  if (number < 0 || number > 0xFFFF) return std::nullopt;
  return static_cast<uint16_t>(number);
}

std::string GluaCode(const std::string& line) { return line.size() > 6 ? line.substr(6) : std::string(); }

ScriptValue NativeArgument(const std::string& word) {
  if (word == "true") return ScriptValue(true);
  if (word == "false") return ScriptValue(false);
  char* end = nullptr;
  const double number = std::strtod(word.c_str(), &end);
  if (!word.empty() && end == word.c_str() + word.size()) return ScriptValue(number);
  return ScriptValue(word);
}

bool DebugFlag(const std::string& word) { return word == "loop" || word == "true" || std::atof(word.c_str()) != 0; }

std::string FormatWalkStyleCategories(const WalkStyleRead& state) {
  std::string out;
  for (int i = 0; i < 4; ++i) out += fmt::format(" {}:{}/{}", i, state.categories[i].first, state.categories[i].second);
  return out;
}

std::string FormatWalkStyleState(const std::optional<WalkStyleRead>& state) {
  if (!state) return "-";
  return fmt::format("cat {}", state->active) + FormatWalkStyleCategories(*state);
}

std::optional<size_t> ObjectModelToMake(int index, size_t models) {
  if (index < 0 || models == 0) return std::nullopt;
  return std::min(static_cast<size_t>(index), models - 1);
}

std::vector<std::string> ObjectListReplies(const std::vector<PropModelCount>& models) {
  std::vector<std::string> replies;
  std::string pending;
  for (size_t i = 0; i < models.size(); ++i) {
    pending += fmt::format("{}:{:016x} x{}  ", i, models[i].key, models[i].count);
    if (i % 4 == 3) replies.push_back(std::exchange(pending, {}));
  }
  if (!pending.empty()) replies.push_back(std::move(pending));
  replies.push_back(fmt::format("{} model(s)", models.size()));
  return replies;
}

}  // namespace qor::client
