#include "client/runtime/ClientOwners.h"

#include "client/runtime/NetClient.h"
#include "client/scripts/ClientScripts.h"

namespace qor::client {

ClientOwners::ClientOwners() = default;
ClientOwners::~ClientOwners() = default;

ClientOwners& Owners() {
  static ClientOwners owners;
  return owners;
}

}  // namespace qor::client
