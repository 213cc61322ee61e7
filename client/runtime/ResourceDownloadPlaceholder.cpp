// Resource download and cache come with their own work; until then a manifest or file starts nothing.

#include "client/runtime/NetClient.h"

namespace qor::client {

void NetClient::OnResourceManifest(ByteReader&) {}

void NetClient::OnResourceFile(ByteReader&) {}

}  // namespace qor::client
