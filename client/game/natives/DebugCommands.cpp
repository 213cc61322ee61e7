// The debug console's commands against the game. Only the local console calls DebugCommand: they read and write
// raw memory, run game Lua and open files, so no server message, chat line or script may reach them.

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <unordered_map>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "client/game/BridgeState.h"
#include "client/game/GameDE.h"
#include "client/game/crash/CrashHandler.h"
#include "client/game/crash/CrashRules.h"
#include "client/game/engine/CarAccess.h"
#include "client/game/engine/CharacterAccess.h"
#include "client/game/engine/EngineAccess.h"
#include "client/game/engine/GameBase.h"
#include "client/game/engine/GameLayout.h"
#include "client/game/engine/GameLua.h"
#include "client/game/engine/GameOffsets.h"
#include "client/game/local/LocalPlayer.h"
#include "client/game/natives/DebugCommandRules.h"
#include "client/game/remote/RemotePlayers.h"
#include "client/game/world/Objects.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

using Reply = std::function<void(std::string)>;

uintptr_t Address(const void* p) { return reinterpret_cast<uintptr_t>(p); }
void* Pointer(uint64_t address) { return reinterpret_cast<void*>(static_cast<uintptr_t>(address)); }

Vec3 PositionOf(const float m[12]) { return {m[3], m[7], m[11]}; }
Vec3 ForwardOf(const float m[12]) { return {m[1], m[5], m[9]}; }
Vec3 Along(const Vec3& from, const Vec3& direction, float metres, float up) {
  return {from.x + direction.x * metres, from.y + direction.y * metres, from.z + direction.z * metres + up};
}

void RunPlayerLua(const std::string& code, const char* what) {
  std::string error;
  if (!RunGameLua("local p = game.game:GetActivePlayer() " + code, error)) LogFormat("[client] {}: {}", what, error);
}

std::optional<WalkStyleRead> ReadWalkStyle(void* character) {
  void* state = character != nullptr ? GetBehaviourState(character) : nullptr;
  if (state == nullptr) return std::nullopt;
  WalkStyleRead read;
  SafeRead32(Address(state) + layout::behaviourState::kActiveWalkCategory, &read.active);
  for (uintptr_t i = 0; i < layout::behaviourState::kWalkCategories; ++i) {
    const uintptr_t pair =
        Address(state) + layout::behaviourState::kWalkStyles + layout::behaviourState::kWalkStylePairSize * i;
    SafeRead32(pair, &read.categories[i].first);
    SafeRead32(pair + layout::behaviourState::kWantedWalkStyle, &read.categories[i].second);
  }
  return read;
}

// The record's character and its matrix, when both are there.
void* RecordCharacter(const RemotePlayers& remote, int player, float matrix[12]) {
  const std::optional<uint16_t> id = IdNumber(player);
  if (!id) return nullptr;
  const auto found = remote.records().find(*id);
  if (found == remote.records().end() || found->second.character == nullptr) return nullptr;
  return ReadEntityMatrix(found->second.character, matrix) ? found->second.character : nullptr;
}

bool ReadFile(const std::string& path, std::string& out) {
  std::ifstream in(std::filesystem::u8path(path), std::ios::binary);
  if (!in) return false;
  std::ostringstream text;
  text << in.rdbuf();
  out = text.str();
  return !in.bad();
}

// The inventory message of "/takeweapon" mode 2; the game may hold on to it after the call.
layout::InventoryItem g_takeItem;

// The prop "/objview" shows; logic thread only.
void* g_shownProp = nullptr;

// The props' models in the order the entity list gives them, each with the first prop wearing it.
struct PropModels {
  std::vector<PropModelCount> counts;
  std::vector<void*> templates;
};
PropModels CollectPropModels() {
  constexpr size_t kListSlots = 16384;
  std::vector<void*> props(kListSlots);
  std::vector<uint64_t> keys(kListSlots);
  const size_t found = EnumerateGameProps(props.data(), keys.data(), kListSlots);
  PropModels models;
  std::unordered_map<uint64_t, size_t> indexOf;
  for (size_t i = 0; i < found; ++i) {
    const auto [entry, isNew] = indexOf.try_emplace(keys[i], models.counts.size());
    if (isNew) {
      models.counts.push_back({keys[i], 0});
      models.templates.push_back(props[i]);
    }
    ++models.counts[entry->second].count;
  }
  return models;
}

// A prop of the template `ahead` metres in front of the local character and `right` metres to its right, upright;
// null without a local character to place it by.
void* PropBesideLocalCharacter(void* templ, float ahead, float right) {
  float m[12];
  if (!ReadEntityMatrix(LocalPlayerEntity(), m)) return nullptr;
  const Vec3 side{m[0], m[4], m[8]};
  return CreateProp(templ, Along(Along(PositionOf(m), ForwardOf(m), ahead, 0), side, right, 0), Quat{});
}

}  // namespace

bool GameDE::DebugCommand(const std::string& text, std::function<void(std::string)> reply) {
  std::optional<DebugLine> parsed = ParseDebugLine(text);
  if (!parsed) return false;
  const DebugLine line = std::move(*parsed);
  if (!reply) reply = [](std::string) {};

  switch (line.id) {
    case DebugCommandId::Glua:
      Post([code = GluaCode(line.line), reply] {
        std::string error, result;
        if (!RunGameLua("p = game.game:GetActivePlayer() " + code, error, &result))
          reply("error: " + error);
        else
          reply(result.empty() ? std::string("ok") : "= " + result);
      });
      return true;

    case DebugCommandId::AnimStyle:
      Post([style = line.Word(1), reply] {
        void* character = LocalPlayerEntity();
        if (character == nullptr) return reply("no character");
        const int32_t set = SetWalkStyle(character, style.c_str());
        const WalkStyleRead state = ReadWalkStyle(character).value_or(WalkStyleRead{});
        reply(fmt::format("walk style {}: set {}, active category {}, current/wanted{}", style, set, state.active,
                          FormatWalkStyleCategories(state)));
      });
      return true;

    case DebugCommandId::Watch: {
      const uint64_t address = line.Hex(1);
      const int count = line.Int(2, 5);
      StartWatch(static_cast<uintptr_t>(address), count, line.Word(3) == "any");
      reply(fmt::format("watching {:#x} for {} writes (see the log)", address, count));
      return true;
    }

    case DebugCommandId::AimAt:
      Post([this, player = line.Int(1), on = line.Word(2) == "1", reply] {
        float m[12];
        if (RecordCharacter(*remote, player, m) == nullptr) return reply("no such character");
        RemotePlayer& record = remote->records().at(static_cast<uint16_t>(player));
        record.aiming = on ? 1 : 0;
        if (on) record.aimPoint = Along(PositionOf(m), ForwardOf(m), 10.0f, 1.4f);
        reply("aimat: kept");
      });
      return true;

    case DebugCommandId::GetOut:
      Post([this, atOnce = line.Has(1), reply] {
        void* character = LocalPlayerEntity();
        void* car =
            character != nullptr ? Pointer(ReadPtrOrNull(Address(character) + layout::character::kCar)) : nullptr;
        if (car == nullptr) return reply("not in a car");
        RunPlayerLua("p:LockControls(true)", "getting out");
        CarCommand(character, car, 0, false, atOnce);
        local->AwaitCarChange(car, true, SteadyNow() + (atOnce ? 2 : 6) * kNanosecondsPerSecond);
        reply("getting out");
      });
      return true;

    case DebugCommandId::Seat:
      Post([this, reply] {
        void* character = LocalPlayerEntity();
        void* car =
            character != nullptr ? Pointer(ReadPtrOrNull(Address(character) + layout::character::kCar)) : nullptr;
        if (car == nullptr) return reply("on foot");
        const std::optional<uint16_t> vehicle = vehicles->IdOf(car);
        reply(fmt::format("in car {:#x} (vehicle {}) seat {}", Address(car), vehicle ? int{*vehicle} : -1,
                          VehicleSeatOf(car, character)));
      });
      return true;

    case DebugCommandId::SeatObject:
      Post([this, vehicle = IdNumber(line.Int(1)), seat = line.Int(2), reply] {
        void* car = vehicle ? vehicles->CarOf(*vehicle) : nullptr;
        void* object = car != nullptr ? CarSeatObject(car, seat) : nullptr;
        if (object == nullptr) return reply("none");
        reply(fmt::format("seat {} object {:#x}", seat, Address(object)));
      });
      return true;

    case DebugCommandId::CarPointer:
      Post([this, vehicle = IdNumber(line.Int(1)), reply] {
        void* car = vehicle ? vehicles->CarOf(*vehicle) : nullptr;
        if (car == nullptr) return reply("none");
        reply(fmt::format("car {:#x}", Address(car)));
      });
      return true;

    case DebugCommandId::Fire: {
      const bool hasTarget = line.words.size() >= 5;
      const Vec3 target = hasTarget ? Vec3{static_cast<float>(line.Number(2)), static_cast<float>(line.Number(3)),
                                           static_cast<float>(line.Number(4))}
                                    : Vec3{};
      FireStep(line.Int(1), target, 0, reply);
      return true;
    }

    case DebugCommandId::Probe: {
      const uintptr_t address = GameBase() + static_cast<uintptr_t>(line.Hex(1));
      const int count = line.Int(2, 3);
      uintptr_t object = 0;
      if (line.Word(3) == "player")
        object = Address(LocalPlayerEntity());
      else if (line.Has(3))
        object = static_cast<uintptr_t>(line.Hex(3));
      const uintptr_t filter = line.Has(4) ? static_cast<uintptr_t>(line.Hex(4)) : kAnyByte;
      StartProbe(address, count, object, filter);
      reply(fmt::format("probing {:#x} for {} calls (see the log)", address, count));
      return true;
    }

    case DebugCommandId::Freeze:
      Post([this, reply] {
        remote->freeze = !remote->freeze;
        for (auto& [id, record] : remote->records()) {
          if (remote->freeze && record.character != nullptr) ClearCharacterActions(record.character);
          record.commandGiven = 0;
        }
        reply(remote->freeze ? "frozen" : "steered");
      });
      return true;

    case DebugCommandId::NamePed:
      Post([entity = line.Hex(1), name = line.Word(2), reply] {
        reply(SetEntityName(Pointer(entity), name) ? "named" : "failed");
      });
      return true;

    case DebugCommandId::Styles:
      Post([this, reply] {
        std::string out = "us " + FormatWalkStyleState(ReadWalkStyle(LocalPlayerEntity()));
        for (const auto& [id, record] : remote->records())
          out += fmt::format(" | {} {}", id, FormatWalkStyleState(ReadWalkStyle(record.character)));
        reply(out);
      });
      return true;

    case DebugCommandId::TakeWeapon:
      Post([this, player = line.Int(1), weapon = line.Int(2), mode = line.Word(3), flag = line.Word(4) == "1", reply] {
        float m[12];
        void* character = RecordCharacter(*remote, player, m);
        if (character == nullptr) return reply("no such character");
        RemotePlayer& record = remote->records().at(static_cast<uint16_t>(player));
        if (mode == "1") {
          ClearCharacterActions(character);
          std::string error;
          const bool sent =
              RunGameLua(fmt::format("game.entitywrapper:GetEntityByName(\"{}\"):InventorySelect({}, true)",
                                     record.entityName, weapon),
                         error);
          record.selectionPausedUntil = SteadyNow() + 10 * kNanosecondsPerSecond;
          return reply(fmt::format("message {}: {} (in hand now {})", weapon, sent ? "sent" : "crashed",
                                   GetSelectedWeapon(character)));
        }
        if (mode == "2") {
          uint32_t gameId = 0;
          SafeRead32(Address(character) + layout::entity::kGameId, &gameId);
          g_takeItem = layout::InventoryItem{
              GameBase() + offsets::kInventoryItemTable, gameId, 0xD0055, -1, 1, weapon, flag ? 1u : 0u};
          const bool called = TakeItem(character, &g_takeItem);
          return reply(fmt::format("take {}: {} (in hand now {}), behaviour {:#x}", weapon,
                                   called ? "called" : "crashed", GetSelectedWeapon(character),
                                   Address(GetBehaviourObject(character))));
        }
        if (mode == "3" || mode == "4" || mode == "5") {
          void* controller = Pointer(ReadPtrOrNull(Address(character) + layout::character::kController));
          void* inventory = Pointer(ReadPtrOrNull(Address(character) + layout::character::kInventory));
          const uintptr_t result = InventoryAction(std::atoi(mode.c_str()), controller, inventory, weapon);
          return reply(fmt::format("mode {} weapon {}: {} (in hand now {})", mode, weapon,
                                   result != 0 ? "called" : "crashed", GetSelectedWeapon(character)));
        }
        const bool selected = SelectWeaponInHand(character, weapon);
        reply(fmt::format("select {}: {} (in hand now {})", weapon, selected ? "called" : "crashed",
                          GetSelectedWeapon(character)));
      });
      return true;

    case DebugCommandId::CloneMove: {
      const int player = line.Int(1);
      const long move = std::strtol(line.Word(2).c_str(), nullptr, 0);
      const int target = line.Int(3, -2);
      if (const std::optional<uint16_t> id = IdNumber(player))
        PlayRemoteMeleeAction(*id, static_cast<uint8_t>(move), 1.0f,
                              target == -2 ? kLocalPlayerTarget : static_cast<uint16_t>(target));
      reply(fmt::format("player {} move {:#x}", player, move));
      return true;
    }

    case DebugCommandId::Melee:
      Post([object = line.Hex(1), opponentWord = line.Has(2) ? line.Hex(2) : 0, hasOpponent = line.Has(2),
            flag = line.Int(3, 1), reply] {
        void* opponent = hasOpponent ? Pointer(opponentWord) : LocalPlayerEntity();
        uint32_t id = 0;
        if (opponent == nullptr || !SafeRead32(Address(opponent) + layout::entity::kGameId, &id))
          return reply("no opponent");
        bool accepted = false;
        const bool called = flag != 0 && CallStartFistFight(Pointer(object), id, accepted);
        reply(fmt::format("melee {:#x} -> id {} ({:#x}), flag {}: {}", object, id, Address(opponent), flag,
                          called ? "called" : "crashed"));
      });
      return true;

    case DebugCommandId::Brain:
      Post([object = line.Hex(1), type = line.Int(2, 0), reply] {
        void* behaviour = AttachBehaviour(Pointer(object), type);
        if (behaviour == nullptr) return reply("crashed");
        reply(fmt::format("behaviour {:#x} (type {}) on {:#x}", Address(behaviour), type, object));
      });
      return true;

    case DebugCommandId::RemoteAnimation:
      if (const std::optional<uint16_t> id = IdNumber(line.Int(1))) PlayRemoteAnimation(*id, line.Word(2), true);
      reply("ok");
      return true;

    case DebugCommandId::Remote:
      Post([this, player = IdNumber(line.Int(1)), reply] {
        const auto found = player ? remote->records().find(*player) : remote->records().end();
        if (found == remote->records().end()) return reply("not here");
        const RemotePlayer& record = found->second;
        float m[12] = {};
        if (record.character != nullptr) ReadEntityMatrix(record.character, m);
        void* shown = nullptr;
        {
          std::lock_guard lock(mainLock);
          const auto entry = remoteCharacters.find(*player);
          if (entry != remoteCharacters.end()) shown = entry->second;
        }
        float s[12] = {};
        if (shown != nullptr) ReadEntityMatrix(shown, s);
        reply(fmt::format(
            "finished {} sync {:#x} entity {:#x} skin {} anim '{}' at {:.1f} {:.1f} {:.1f}; shown at "
            "{:.1f} {:.1f}",
            record.character != nullptr && IsAnimationDone(record.character), record.animationHandle.words[0],
            Address(record.character), record.wornModel, record.animationName, m[3], m[7], m[11], s[3], s[7]));
      });
      return true;

    case DebugCommandId::Entity:
      Post([id = std::strtol(line.Word(1).c_str(), nullptr, 10), reply] {
        void* entity = nullptr;
        void* wrapper = nullptr;
        if (!GetEntityAndWrapperById(static_cast<uint32_t>(id), entity, wrapper))
          return reply(fmt::format("id {}: crashed", id));
        reply(fmt::format("id {}: entity {:#x}, wrapper {:#x}", id, Address(entity), Address(wrapper)));
      });
      return true;

    case DebugCommandId::CallVirtual:
      Post([object = line.Hex(1), slot = line.Int(2), argument = line.Hex(3, 0), reply] {
        uintptr_t result = 0;
        const bool ok = CallVirtual(Pointer(object), slot, static_cast<uintptr_t>(argument), result);
        reply(fmt::format("{:#x}->vfunc[{}]({:#x}): {}", object, slot, argument,
                          ok ? fmt::format("returned {:#x}", result) : std::string("crashed")));
      });
      return true;

    case DebugCommandId::Native: {
      std::vector<ScriptValue> arguments;
      for (size_t i = 3; i < line.words.size(); ++i) arguments.push_back(NativeArgument(line.words[i]));
      Post([this, target = line.Word(1), function = line.Word(2), arguments = std::move(arguments), reply] {
        CallNative(target, function, arguments,
                   [reply](bool ok, std::string answer) { reply((ok ? "= " : "error: ") + answer); });
      });
      return true;
    }

    case DebugCommandId::GluaRun:
      Post([input = line.Word(1), output = line.Word(2), reply] {
        std::string chunk;
        if (!ReadFile(input, chunk)) return reply("can't read " + input);
        std::string error, result;
        if (!RunGameLua(chunk, error, &result)) return reply("error: " + error);
        std::ofstream out(std::filesystem::u8path(output), std::ios::binary | std::ios::trunc);
        out.write(result.data(), static_cast<std::streamsize>(result.size()));
        if (!out) return reply("can't write " + output);
        reply(fmt::format("{} bytes to {}", result.size(), output));
      });
      return true;

    case DebugCommandId::AnimationEx:
      Post([this, line, reply] {
        void* character = LocalPlayerEntity();
        if (character == nullptr) return reply("no character");
        if (!line.Has(1)) {
          StopAnimation(character);
          ReleaseHandle(debugAnimationHandle);
          return reply("stopped");
        }
        const std::string& name = line.Word(1);
        const bool loop = DebugFlag(line.Word(2));
        const bool flag = DebugFlag(line.Word(3));
        const int number = line.Int(4);
        const float value = static_cast<float>(line.Number(5));
        const float blendIn = static_cast<float>(line.Number(6, 0.3));
        const float blendOut = static_cast<float>(line.Number(7, 0.3));
        const bool called = PlayAnimationEx(character, name.c_str(), loop, flag ? 1 : 0, static_cast<uintptr_t>(number),
                                            value, blendIn, blendOut, debugAnimationHandle);
        reply(fmt::format("anim {} loop={} flag={} number={} value={} blend={}/{}: {}{}", name, loop, flag, number,
                          value, blendIn, blendOut, called ? "called" : "crashed",
                          debugAnimationHandle.IsSet() ? "" : " (no sync object: refused?)"));
      });
      return true;

    case DebugCommandId::Objects:
      Post([index = line.Int(1, -1), reply] {
        const PropModels models = CollectPropModels();
        if (const std::optional<size_t> make = ObjectModelToMake(index, models.counts.size())) {
          void* prop = PropBesideLocalCharacter(models.templates[*make], 2.5f, 0);
          return reply(fmt::format("crash:{:016x}: {}", models.counts[*make].key, prop ? "made" : "failed"));
        }
        for (std::string& part : ObjectListReplies(models.counts)) reply(std::move(part));
      });
      return true;

    case DebugCommandId::ObjectView:
      Post([index = line.Int(1), reply] {
        // Objects.h's RemoveProp is hidden by the Windows macro of that name here.
        if (void* old = std::exchange(g_shownProp, nullptr)) {
          DeactivateEntity(old);
          DestroyEntity(old);
        }
        const PropModels models = CollectPropModels();
        if (index < 0 || static_cast<size_t>(index) >= models.counts.size()) return reply("none");
        g_shownProp = PropBesideLocalCharacter(models.templates[static_cast<size_t>(index)], 4.0f, 2.0f);
        reply(fmt::format("{} crash:{:016x} {}", index, models.counts[static_cast<size_t>(index)].key,
                          g_shownProp ? "shown" : "failed"));
      });
      return true;

    case DebugCommandId::GetIn:
      Post([this, vehicle = IdNumber(line.Int(1)), code = line.Int(2), reply] {
        void* car = vehicle ? vehicles->CarOf(*vehicle) : nullptr;
        if (car == nullptr || LocalPlayerEntity() == nullptr) return reply("no such vehicle");
        local->GetIntoCar(car, code % 100, code < 100);
        reply(fmt::format("getin {}", code));
      });
      return true;

    case DebugCommandId::TrafficIn:
      Post([this, reply] {
        float own[12];
        if (!ReadEntityMatrix(LocalPlayerEntity(), own)) return reply("no character");
        constexpr size_t kMaxCars = 512;
        void* cars[kMaxCars];
        const size_t count = EnumerateGameCars(cars, kMaxCars);
        void* nearest = nullptr;
        float nearestDistance = 60.0f;
        for (size_t i = 0; i < count; ++i) {
          float m[12];
          if (!ReadEntityMatrix(cars[i], m)) continue;
          const float distance = std::hypot(m[3] - own[3], m[7] - own[7]);
          if (distance > nearestDistance) continue;
          nearest = cars[i];
          nearestDistance = distance;
        }
        if (nearest == nullptr) return reply("no traffic car within 60 m");
        local->GetIntoCar(nearest, 0, false);
        reply(fmt::format("into {:#x} ({:.0f} m)", Address(nearest), nearestDistance));
      });
      return true;
  }
  return false;
}

// One step a tick; a shot every fifth step, 21 in all.
void GameDE::FireStep(int player, Vec3 target, int step, std::function<void(std::string)> reply) {
  Post([this, player, target, step, reply = std::move(reply)] {
    float m[12];
    void* character = RecordCharacter(*remote, player, m);
    if (character == nullptr) {
      if (step == 0) reply("no such character");
      return;
    }
    if (step % 5 == 0) {
      const Vec3 forward = ForwardOf(m);
      const Vec3 from = Along(PositionOf(m), forward, 0.6f, 1.45f);
      const bool forwardOnly = target.x == 0 && target.y == 0 && target.z == 0;
      const Vec3 to = forwardOnly ? Along(from, forward, 50.0f, 0) : target;
      float readiness = 0;
      const bool called = FireWeapon(character, from, to, readiness);
      if (step == 0) reply(fmt::format("fire: {} (readiness was {:.2f})", called ? "called" : "crashed", readiness));
    }
    if (step < 100) FireStep(player, target, step + 1, reply);
  });
}

}  // namespace qor::client
