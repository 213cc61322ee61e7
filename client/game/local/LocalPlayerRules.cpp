#include "client/game/local/LocalPlayerRules.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace qor::client {
namespace {

const char* TrueFalse(bool on) { return on ? "true" : "false"; }

template <typename T>
void Put(std::array<uint8_t, kKillMessageBytes>& m, size_t offset, T value) {
  std::memcpy(m.data() + offset, &value, sizeof value);
}

}  // namespace

ModelSpec SplitModelSpec(const std::string& spec) {
  const size_t slash = spec.find('/');
  if (slash == std::string::npos) return {"player", spec};
  return {spec.substr(0, slash), spec.substr(slash + 1)};
}

std::string ChangePlayerModelChunk(const std::string& name) {
  return fmt::format("game.game:ChangePlayerModel(\"{}\", -1)", name);
}

std::string ModelPathFormat(const std::string& folder) {
  std::string path = "/sds/" + folder + "/%s.sds";
  return path.size() < kModelPathFormatBytes ? path : std::string();
}

float PercentToRaw(float percent) { return std::clamp(percent, 0.0f, 100.0f) / 100.0f * kFullRawHealth; }

Vec3 HeadingDirection(float heading) { return {-std::sin(heading), std::cos(heading), 0.0f}; }

bool IsFinite(const Vec3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

std::string LocalPlayerChunk(const std::string& code) { return "local p = game.game:GetActivePlayer() " + code; }

std::string GiveWeaponChunk(int32_t weapon, int32_t ammunition) {
  return fmt::format(
      "if p:InventoryHaveWeapon({0}) then p:InventoryAddAmmo({0}, {1}) else p:InventoryAddWeapon({0}, {1}) end", weapon,
      ammunition);
}

std::string RemoveWeaponChunk(int32_t weapon) {
  if (weapon == 255) return "for id = 2, 40 do if p:InventoryHaveWeapon(id) then p:InventoryRemoveWeapon(id) end end";
  return fmt::format("if p:InventoryHaveWeapon({0}) then p:InventoryRemoveWeapon({0}) end", weapon);
}

std::optional<OptionChunk> OptionChunkFor(uint8_t option, int32_t value) {
  switch (option) {
    case 1:
      return OptionChunk{fmt::format("p:InventorySetUnlimitedAmmo({})", TrueFalse(value != 0)), "unlimited ammo"};
    case 2:
      return OptionChunk{fmt::format("p:LockControls({})", TrueFalse(value != 0)), "freezing"};
    case 4:
      return OptionChunk{fmt::format("game.hud:Show({})", TrueFalse(value != 0)), "the HUD"};
    case 5: {
      // The server's INT_MIN has no 32-bit absolute value.
      const int64_t seconds = std::abs(static_cast<int64_t>(value));
      return OptionChunk{fmt::format("game.hud:{}({})", value > 0 ? "FaderFadeIn" : "FaderFadeOut", seconds),
                         "fading the screen"};
    }
    default:
      return std::nullopt;
  }
}

const std::array<HudPart, 11>& HudParts() {
  static const std::array<HudPart, 11> parts{{
      {1, "radar", "RadarShow"},
      {2, "money", "MoneyShow"},
      {4, "speedometer", "SpeedometerShow"},
      {8, "buttons", "ActionButtonsShow"},
      {16, "messages", "MessageAreaShow"},
      {32, "info", "InfoAreaShow"},
      {64, "subtitles", "SubtitlesShow"},
      {128, "timer", "TimerShow"},
      {256, "score", "ScoreShow"},
      {512, "respect", "RespectShow"},
      {1024, "lowHealthEffect", "ShowLowHealthFX"},
  }};
  return parts;
}

bool HudApplyDue(bool force, uint32_t hidden, uint32_t applied, int64_t now, int64_t lastApply) {
  return force || hidden != applied || (hidden != 0 && now - lastApply > 1'999'999'999);
}

std::string HudChunk(uint32_t hidden, uint32_t applied) {
  std::string chunk;
  for (const HudPart& part : HudParts()) {
    if (((hidden | applied) & part.bit) == 0) continue;
    chunk += fmt::format("game.hud:{}({}) ", part.gameFunction, TrueFalse((hidden & part.bit) == 0));
  }
  return chunk;
}

std::array<uint8_t, kKillMessageBytes> BuildKillMessage(uintptr_t messageVtable, uint32_t gameId, const Vec3& at) {
  std::array<uint8_t, kKillMessageBytes> m{};
  namespace message = layout::damageMessage;
  Put<uint64_t>(m, layout::gameObject::kVirtualTable, messageVtable);
  Put<uint32_t>(m, message::kWord08, 1);
  Put<uint32_t>(m, message::kGameId0C, gameId);
  Put<uint32_t>(m, message::kGameId10, gameId);
  Put<uint32_t>(m, message::kWord14, 0x50001);
  Put<int32_t>(m, message::kWord18, -1);
  Put<uint32_t>(m, message::kWord1C, 1);
  Put<float>(m, message::kPosition, at.x);
  Put<float>(m, message::kPosition + sizeof(float), at.y);
  Put<float>(m, message::kPosition + 2 * sizeof(float), at.z);
  Put<float>(m, message::kWord34, -1.0f);
  Put<float>(m, message::kWord48, 1.0f);
  Put<uint32_t>(m, message::kGameId4C, gameId);
  Put<uint32_t>(m, message::kKind, 21);  // a fall
  return m;
}

void WeaponHoldSlot::Request(int32_t weapon) { slot_.store(WeaponHold{weapon != 0 ? weapon : 1, 0}); }

HoldAction WeaponHoldSlot::Step(uint32_t inHand, int32_t& weapon, void (*afterRead)(void*), void* context) {
  WeaponHold seen = slot_.load();
  weapon = seen.weapon;
  if (seen.weapon == 0) return HoldAction::Nothing;
  if (afterRead != nullptr) afterRead(context);
  if (inHand != static_cast<uint32_t>(seen.weapon)) {
    const WeaponHold counted{seen.weapon, seen.tries + 1};
    if (counted.tries <= kMostWeaponSwitches) {
      // A newer request waits for the next tick, with its own count.
      return slot_.compare_exchange_strong(seen, counted) ? HoldAction::Switch : HoldAction::Nothing;
    }
    return slot_.compare_exchange_strong(seen, WeaponHold{}) ? HoldAction::GiveUp : HoldAction::Nothing;
  }
  if (seen.tries > kMostWeaponSwitches) {
    return slot_.compare_exchange_strong(seen, WeaponHold{}) ? HoldAction::GiveUp : HoldAction::Nothing;
  }
  return slot_.compare_exchange_strong(seen, WeaponHold{}) ? HoldAction::Done : HoldAction::Nothing;
}

std::optional<uint32_t> StepMovementLimit(MovementLimitState& s, uint32_t current, bool shift, bool onFoot,
                                          bool limitOn, int64_t now) {
  if (current != s.writtenFlags) s.gameFlags = current;
  bool held = false;
  if (shift && !s.shiftDown) {
    s.shiftDown = true;
    s.shiftDownSince = now;
  } else if (shift) {
    held = now - s.shiftDownSince >= kShiftHoldNs;
  } else if (s.shiftDown) {
    if (now - s.shiftDownSince < kShiftHoldNs && onFoot) s.tapToggle = !s.tapToggle;
    s.shiftDown = false;
  }
  uint32_t flags = s.gameFlags;
  if (limitOn && !held) flags &= s.tapToggle ? ~4u : ~6u;
  if (flags == current) return std::nullopt;
  s.writtenFlags = flags;
  return flags;
}

std::optional<size_t> NearestWithin(const std::vector<std::optional<Vec3>>& positions, const Vec3& at, float limit) {
  std::optional<size_t> best;
  float bestDistance = limit;
  for (size_t i = 0; i < positions.size(); ++i) {
    if (!positions[i]) continue;
    const float d = std::hypot(positions[i]->x - at.x, positions[i]->y - at.y);
    if (d < bestDistance) {
      best = i;
      bestDistance = d;
    }
  }
  return best;
}

WalkStyleState NewWalkStyle(const std::string& style) { return {style.empty() ? "default" : style, -1, nullptr}; }

}  // namespace qor::client
