#pragma once
// The two datagrams of the server query: the 8-byte "QORQ" request and the "QORI" reply.

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qor::launcher {

inline constexpr size_t kQueryRequestSize = 8;
inline constexpr size_t kQueryReplyMax = 512;
inline constexpr size_t kQueryNameMax = 64;
inline constexpr size_t kQueryTagsMax = 128;

struct QueryReply {
  uint32_t sequence = 0;
  uint32_t protocol = 0;
  uint8_t edition = 0;
  uint16_t players = 0;
  uint16_t maxPlayers = 0;
  std::string name;
  uint8_t world = 1;  // 2 winter, 1 summer
  std::string tags;
};

std::array<uint8_t, kQueryRequestSize> BuildQueryRequest(uint32_t sequence);

// The whole reply or nothing: a short field, an over-long name or tags, or tags whose bytes are not
// all there reject it. Bytes after the tags are ignored.
std::optional<QueryReply> ParseQueryReply(const uint8_t* data, size_t size);

}  // namespace qor::launcher
