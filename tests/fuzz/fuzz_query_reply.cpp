// A server query reply datagram from anyone on the network, and what it does to the list's entries.

#include <cstdlib>

#include "launcher/ServerQueryEntries.h"
#include "launcher/ServerQueryReply.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  using namespace qor::launcher;
  const auto reply = ParseQueryReply(data, size);
  if (!reply) return 0;
  if (reply->name.size() > kQueryNameMax || reply->tags.size() > kQueryTagsMax) std::abort();
  if (reply->world != 1 && reply->world != 2) std::abort();

  std::vector<QueryEntry> entries = MergeQueryEntries({}, {"127.0.0.1:27015", "127.0.0.1:27016"});
  for (QueryEntry& entry : entries) ApplyLookup(entries, entry.host, 0x0100007f);
  uint32_t sequence = reply->sequence;
  StampRequests(entries, sequence, 1000, [](const QueryEntry&) {});
  ApplyReply(entries, *reply, 0x0100007f, 27015, 2000);
  // Only the entry whose sequence and port both match takes the reply.
  if (entries[0].info.status != kQueryAnswered || entries[0].info.name != reply->name) std::abort();
  if (entries[1].info.status == kQueryAnswered) std::abort();
  return 0;
}
