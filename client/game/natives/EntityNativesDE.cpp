// GameDE's entity natives: the server's keyed calls are stored and run on the logic thread.

#include "client/game/GameDE.h"
#include "client/game/natives/EntityNatives.h"

namespace qor::client {

void GameDE::SetEntityNative(const std::string& target, const std::string& key, const std::string& function,
                             const std::vector<ScriptValue>& arguments) {
  Post([this, target, key, call = EntityCall{function, arguments}] { natives->Set(target, key, call); });
}

}  // namespace qor::client
