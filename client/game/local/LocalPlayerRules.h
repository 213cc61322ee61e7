#pragma once
// Pure rules of the local player operations and their tick appliers: what the server may name, the game Lua
// chunks built from it, the HUD table, the kill message, the weapon hand-off, the movement limit and the
// passenger key's car choice.

#include <array>
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "client/game/GameTypes.h"
#include "client/game/engine/GameLayout.h"
#include "shared/Log.h"

namespace qor::client {

inline constexpr float kFullRawHealth = 720.0f;

// "folder/name" or just "name", which lives in the folder "player".
struct ModelSpec {
  std::string folder;
  std::string name;
};
ModelSpec SplitModelSpec(const std::string& spec);
std::string ChangePlayerModelChunk(const std::string& name);

// The game's format text of character model package paths fills this many bytes, terminator included.
inline constexpr size_t kModelPathFormatBytes = 24;
// The format text for a folder other than "player"; empty when it does not fit the game's bytes.
std::string ModelPathFormat(const std::string& folder);

// Percent of full health to the game's raw units: clamped to [0, 100], 720 is full.
float PercentToRaw(float percent);
// The direction a heading in radians faces: (-sin, cos, 0).
Vec3 HeadingDirection(float heading);
bool IsFinite(const Vec3& v);

// Every chunk that uses `p` runs with the active player bound to it first.
std::string LocalPlayerChunk(const std::string& code);
std::string GiveWeaponChunk(int32_t weapon, int32_t ammunition);
// Weapon 255 removes every weapon the game has (ids 2 to 40).
std::string RemoveWeaponChunk(int32_t weapon);

// The chunk of a player option other than the HUD mask, with what it does for the log; none for options that
// have no effect.
struct OptionChunk {
  std::string code;  // uses `p`
  const char* what = "";
};
std::optional<OptionChunk> OptionChunkFor(uint8_t option, int32_t value);

// The HUD parts in the game's order: bit, script name, the game.hud function that shows or hides it.
struct HudPart {
  uint32_t bit;
  const char* scriptName;
  const char* gameFunction;
};
const std::array<HudPart, 11>& HudParts();
// Whether the HUD is applied now: forced, changed, or hidden parts due again after 2 s.
bool HudApplyDue(bool force, uint32_t hidden, uint32_t applied, int64_t now, int64_t lastApply);
// Hides what `hidden` names and shows again what only `applied` named.
std::string HudChunk(uint32_t hidden, uint32_t applied);

// The game's damage message that kills: the character damages itself with a fall.
inline constexpr size_t kKillMessageBytes = layout::damageMessage::kSize;
std::array<uint8_t, kKillMessageBytes> BuildKillMessage(uintptr_t messageVtable, uint32_t gameId, const Vec3& at);

// The weapon the server wants in hand, and how many switches were made for it. Both travel in one atomic word,
// so a new request always comes with its tries reset, and the logic thread's update of a request never lands on
// a newer one.
struct WeaponHold {
  int32_t weapon = 0;  // 0: nothing to do
  int32_t tries = 0;
};
inline constexpr int32_t kMostWeaponSwitches = 24;

enum class HoldAction { Nothing, Switch, Done, GiveUp };

class WeaponHoldSlot {
 public:
  // Render thread: weapon 0 means the fists (1).
  void Request(int32_t weapon);
  WeaponHold Peek() const { return slot_.load(); }
  // Logic thread, once per tick with the weapon now in hand. Done and GiveUp clear the request, unless a newer
  // one came meanwhile; `weapon` receives the request acted on. `afterRead` runs between the read of the request
  // and its update, where the render thread may write a new one.
  HoldAction Step(uint32_t inHand, int32_t& weapon, void (*afterRead)(void*) = nullptr, void* context = nullptr);

 private:
  std::atomic<WeaponHold> slot_{};
};

// The world's movement limit on the character's movement-permission word, steered by Shift.
struct MovementLimitState {
  bool tapToggle = false;
  bool shiftDown = false;
  int64_t shiftDownSince = 0;
  uint32_t gameFlags = 0;
  uint32_t writtenFlags = 0;
};
inline constexpr int64_t kShiftHoldNs = 250'000'000;
// One tick: `current` is the word as it is now. Returns the value to write, none when the word stays.
std::optional<uint32_t> StepMovementLimit(MovementLimitState& s, uint32_t current, bool shift, bool onFoot,
                                          bool limitOn, int64_t now);

// The index of the nearest position strictly within `limit` metres in x and y; the first wins a tie.
std::optional<size_t> NearestWithin(const std::vector<std::optional<Vec3>>& positions, const Vec3& at, float limit);

// The first passenger seat (from 1) below the car's seat count and 16 that is free.
inline constexpr int32_t kMostSeats = 16;
template <typename IsFree>
std::optional<int32_t> FirstFreeSeat(int32_t seatCount, IsFree isFree) {
  for (int32_t seat = 1; seat < seatCount && seat < kMostSeats; ++seat) {
    if (isFree(seat)) return seat;
  }
  return std::nullopt;
}

// A walk style wanted for a character, and what was last set for it.
struct WalkStyleState {
  std::string style;
  int32_t appliedId = -1;
  void* appliedTo = nullptr;
  void* refusalToldFor = nullptr;  // the character whose refusal of the style was logged
};
// Whether the style must be set on the character; currentIndex is asked only when it matters (-1: none).
template <typename CurrentIndex>
bool WalkStyleNeedsSetting(const WalkStyleState& state, void* character, CurrentIndex currentIndex) {
  if (character == nullptr || state.style.empty()) return false;
  if (state.appliedTo != character || state.appliedId < 0) return true;
  if (state.style == "default") return false;
  const int32_t index = currentIndex();
  return index >= 0 && index != state.appliedId;
}
// Sets the style when it is due and keeps what the game answered. A refused style is asked for again at every
// pass, but told once per character.
template <typename Set, typename CurrentIndex>
void ApplyWalkStyleWith(WalkStyleState& state, void* character, Set set, CurrentIndex currentIndex) {
  if (!WalkStyleNeedsSetting(state, character, currentIndex)) return;
  state.appliedId = set(state.style);
  state.appliedTo = character;
  if (state.appliedId >= 0) {
    state.refusalToldFor = nullptr;
    return;
  }
  if (state.refusalToldFor == character) return;
  state.refusalToldFor = character;
  LogFormat("[client] walk style {}: the game refused it", state.style);
}
// The state of a newly wanted style: empty means "default", applied again on the next pass.
WalkStyleState NewWalkStyle(const std::string& style);

}  // namespace qor::client
