// GameDE's native calls: one function of one of the game's own script objects, run in the game's Lua with
// arguments from scripts or the server, answered as JSON.

#include <utility>

#include "client/game/BridgeState.h"
#include "client/game/GameDE.h"
#include "client/game/engine/GameLua.h"
#include "client/game/natives/NativeCallText.h"
#include "client/game/remote/RemotePlayers.h"

namespace qor::client {
namespace {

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

}  // namespace qor::client
