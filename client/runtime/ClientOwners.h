#pragma once
// The client library's module-level owners, kept together so their order of destruction is certain.

#include <memory>

#include "client/game/IGame.h"

namespace qor::client {

class ClientScripts;
class NetClient;
class PresenceSink;

// Members are destroyed bottom-up. The network client holds the script host, the presence and the game as
// plain pointers, so it goes first, then the script host, the presence and the game.
struct ClientOwners {
  ClientOwners();
  ~ClientOwners();
  ClientOwners(const ClientOwners&) = delete;
  ClientOwners& operator=(const ClientOwners&) = delete;

  std::unique_ptr<IGame> game;
  std::unique_ptr<PresenceSink> presence;
  std::unique_ptr<ClientScripts> scripts;
  std::unique_ptr<NetClient> net;
};

// The one holder of the process; it lives as long as the process.
ClientOwners& Owners();

}  // namespace qor::client
