#include "client/runtime/ClientOwners.h"

#include "client/net/NetClient.h"
#include "client/net/PresenceSink.h"
#include "client/scripts/ClientScripts.h"

namespace qor::client {

ClientOwners::ClientOwners() = default;
ClientOwners::~ClientOwners() = default;

ClientOwners& Owners() {
  // Never destroyed by the loader: at process exit the other threads are gone and their DLLs half
  // torn down, and a network client or presence worker shut down then hangs the game's exit. The exit only
  // tells the server that the player left (LeaveServerAtExit).
  static ClientOwners* owners = new ClientOwners;
  return *owners;
}

}  // namespace qor::client
