#include "launcher/ServerQueryReply.h"

#include <cstring>

#include "shared/ByteReader.h"

namespace qor::launcher {

std::array<uint8_t, kQueryRequestSize> BuildQueryRequest(uint32_t sequence) {
  std::array<uint8_t, kQueryRequestSize> request{'Q', 'O', 'R', 'Q'};
  for (int i = 0; i < 4; ++i) request[4 + i] = static_cast<uint8_t>(sequence >> (8 * i));
  return request;
}

std::optional<QueryReply> ParseQueryReply(const uint8_t* data, size_t size) {
  if (size < 4 || std::memcmp(data, "QORI", 4) != 0) return std::nullopt;
  ByteReader reader(data + 4, size - 4);
  QueryReply reply;
  reply.sequence = reader.ReadU32();
  reply.protocol = reader.ReadU32();
  reply.edition = reader.ReadU8();
  reply.players = reader.ReadU16();
  reply.maxPlayers = reader.ReadU16();
  reply.name = reader.ReadString(kQueryNameMax);
  reply.world = reader.ReadU8() == 2 ? 2 : 1;
  if (!reader.ok()) return std::nullopt;
  if (reader.remaining() > 0) {
    reply.tags = reader.ReadString(kQueryTagsMax);
    if (!reader.ok()) return std::nullopt;
  }
  return reply;
}

}  // namespace qor::launcher
