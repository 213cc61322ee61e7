#include "client/runtime/ClientOwners.h"

namespace qor::client {

ClientOwners& Owners() {
  static ClientOwners owners;
  return owners;
}

}  // namespace qor::client
