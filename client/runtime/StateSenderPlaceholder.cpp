// The state sender comes with its own work; until then a sender tick sends nothing.

#include "client/runtime/NetClient.h"

namespace qor::client {

void NetClient::SendUpdates() {}

}  // namespace qor::client
