// GameDE's native calls: one function of one of the game's own script objects, run in the game's Lua with
// arguments from scripts or the server, answered as JSON; and the server's entity natives, run again on every
// new entity of their target.

#include <utility>

#include "client/game/BridgeState.h"
#include "client/game/EngineAccess.h"
#include "client/game/GameDE.h"
#include "client/game/GameLua.h"
#include "client/game/NativeCallText.h"
#include "client/game/RemotePlayers.h"
#include "client/game/SyncedVehicles.h"
#include "shared/Log.h"

namespace qor::client {
namespace {

constexpr int64_t kEntityNativesPassNs = 200'000'000;

bool IsNativeFunctionName(const std::string& function) { return IsLuaIdentifierPath(function, false); }

}  // namespace

void GameDE::CallNative(const std::string& target, const std::string& function,
                        const std::vector<ScriptValue>& arguments, std::function<void(bool, std::string)> reply) {
  if (!IsNativeFunctionName(function)) {
    reply(false, "not a function name: " + function);
    return;
  }
  std::string argsText;
  if (!NativeArgsText(arguments, argsText)) {
    reply(false, "an argument can't be passed (nil, boolean, number, string or {x, y, z})");
    return;
  }
  Post([this, target, function, argsText = std::move(argsText), reply = std::move(reply)] {
    const NativeTarget parsed = ParseNativeTarget(target);
    std::string expression;
    switch (parsed.kind) {
      case NativeTargetKind::Player:
        expression = "game.game:GetActivePlayer()";
        break;
      case NativeTargetKind::Ped: {
        const auto& records = remote->records();
        const auto found = records.find(static_cast<uint16_t>(parsed.id));
        if (found == records.end() || found->second.character == nullptr || found->second.entityName.empty()) {
          reply(false, "player " + parsed.rest + "'s character isn't shown here");
          return;
        }
        expression = PedExpression(found->second.entityName);
        break;
      }
      case NativeTargetKind::Vehicle:
        // Whether the car exists is the chunk's to find out.
        expression = VehicleExpression(parsed.id);
        break;
      case NativeTargetKind::Global:
        expression = target;
        break;
      case NativeTargetKind::Unknown:
        reply(false, "unknown target: " + target);
        return;
    }
    std::string error, result;
    if (RunGameLua(NativeChunk(expression, NativeLabel(target), function, argsText), error, &result)) {
      reply(true, std::move(result));
    } else {
      reply(false, std::move(error));
    }
  });
}

void GameDE::SetEntityNative(const std::string& target, const std::string& key, const std::string& function,
                             const std::vector<ScriptValue>& arguments) {
  Post([this, target, key, call = EntityCall{function, arguments}] {
    EntityNativeSet& set = entityNatives[target];
    if (!key.empty()) {
      if (call.function.empty()) {
        set.byKey.erase(key);
        return;
      }
      set.byKey[key] = call;
    }
    const uint64_t made = EntityCreationOf(target);
    if (made != 0 && made == set.appliedTo) {
      RunEntityNative(target, call);
    } else if (key.empty()) {
      set.pending.push_back(call);
    }
  });
}

void GameDE::RunEntityNative(const std::string& target, const EntityCall& call) {
  CallNative(target, call.function, call.args, [target, function = call.function](bool ok, const std::string& text) {
    if (!ok) LogFormat("[client] native {} on {}: {}", function, target, text);
  });
}

void GameDE::ReapplyEntityNatives() {
  const int64_t now = SteadyNow();
  if (now - lastEntityNativesPass < kEntityNativesPassNs) return;
  lastEntityNativesPass = now;
  const std::map<uint16_t, void*> cars = SyncedVehicleCars();
  for (auto it = entityNatives.begin(); it != entityNatives.end();) {
    const std::string& target = it->first;
    EntityNativeSet& set = it->second;
    const NativeTarget parsed = ParseNativeTarget(target);
    const auto id = static_cast<uint16_t>(parsed.id);
    if ((parsed.kind == NativeTargetKind::Vehicle && cars.count(id) == 0) ||
        (parsed.kind == NativeTargetKind::Ped && remote->records().count(id) == 0)) {
      it = entityNatives.erase(it);
      continue;
    }
    if (const uint64_t made = EntityCreationOf(target); made != 0) {
      if (made != set.appliedTo) {
        set.appliedTo = made;
        for (const auto& [key, call] : set.byKey) RunEntityNative(target, call);
      }
      for (const EntityCall& call : set.pending) RunEntityNative(target, call);
      set.pending.clear();
    }
    ++it;
  }
}

void GameDE::ForgetEntityNativesEntity(const std::string& target) {
  const auto found = entityNatives.find(target);
  if (found != entityNatives.end()) found->second.appliedTo = 0;
}

uint64_t GameDE::EntityCreationOf(const std::string& target) {
  void* entity = ResolveEntityTarget(target);
  if (entity == nullptr) return 0;
  const NativeTarget parsed = ParseNativeTarget(target);
  switch (parsed.kind) {
    case NativeTargetKind::Player: {
      // The game numbers the entities it makes; the local character is the game's own.
      const uint32_t id = LocalPlayerId();
      return id != 0 ? id : reinterpret_cast<uintptr_t>(entity);
    }
    case NativeTargetKind::Ped:
      return static_cast<uint32_t>(remote->records().at(static_cast<uint16_t>(parsed.id)).made);
    case NativeTargetKind::Vehicle:
      return vehicles->CreationOf(static_cast<uint16_t>(parsed.id)).value_or(0);
    default:
      return 0;
  }
}

void* GameDE::ResolveEntityTarget(const std::string& target) {
  const NativeTarget parsed = ParseNativeTarget(target);
  switch (parsed.kind) {
    case NativeTargetKind::Player:
      return IsLocalPlayerInWorld() ? LocalPlayerEntity() : nullptr;
    case NativeTargetKind::Ped: {
      const auto& records = remote->records();
      const auto found = records.find(static_cast<uint16_t>(parsed.id));
      return found != records.end() && !found->second.entityName.empty() ? found->second.character : nullptr;
    }
    case NativeTargetKind::Vehicle: {
      const std::map<uint16_t, void*> cars = SyncedVehicleCars();
      const auto found = cars.find(static_cast<uint16_t>(parsed.id));
      return found != cars.end() ? found->second : nullptr;
    }
    default:
      return nullptr;
  }
}

}  // namespace qor::client
