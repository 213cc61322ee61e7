#include "tests/peers/game_server/GameServerFront.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <sstream>

#include "tests/peers/game_server/GameServerWire.h"
#include "tests/support/ReferenceSha256.h"

namespace qor::test {
namespace {

QueryAnswer answer;

uint32_t LittleU32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24; }
uint16_t LittleU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }
uint64_t LittleU64(const uint8_t* p) { return LittleU32(p) | static_cast<uint64_t>(LittleU32(p + 4)) << 32; }

}  // namespace

void SetQueryAnswer(QueryAnswer a) { answer = std::move(a); }

int AnswerQuery(ENetHost* host, ENetEvent*) {
  if (host->receivedDataLength != 8 || std::memcmp(host->receivedData, "QORQ", 4) != 0) return 0;
  wire::Bytes reply;
  reply.Raw("QORI").U32(LittleU32(host->receivedData + 4)).U32(answer.protocol).U8(answer.edition);
  reply.U16(answer.players).U16(answer.maxPlayers).Str(answer.name).U8(answer.world);
  if (!answer.tags.empty()) reply.Str(answer.tags);
  ENetBuffer buffer;  // its field order differs between systems
  buffer.data = reply.data.data();
  buffer.dataLength = reply.data.size();
  enet_socket_send(host->socket, &host->receivedAddress, &buffer, 1);
  return 1;
}

PackFolder ReadPackFolder(const std::string& name, const std::filesystem::path& folder) {
  PackFolder pack{name, {}};
  std::error_code ec;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(folder, ec)) {
    if (!entry.is_regular_file()) continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    pack.files.emplace_back(entry.path().lexically_relative(folder).generic_string(), bytes.str());
  }
  std::sort(pack.files.begin(), pack.files.end());
  return pack;
}

std::optional<std::vector<uint8_t>> AnswerPackMessage(const std::vector<PackFolder>& packs,
                                                      const std::vector<uint8_t>& message) {
  if (message.size() == 5 && message[0] == 'Q') {
    wire::Bytes list;
    list.U8('R').U16(static_cast<uint16_t>(packs.size()));
    for (const PackFolder& pack : packs) {
      list.Str(pack.name).U16(static_cast<uint16_t>(pack.files.size()));
      for (const auto& [path, bytes] : pack.files) {
        const auto digest = ReferenceSha256(bytes);
        list.Str(path).U64(bytes.size()).Raw(std::string(reinterpret_cast<const char*>(digest.data()), digest.size()));
      }
    }
    return list.data;
  }
  if (message.size() == 13 && message[0] == 'S') {
    const uint16_t p = LittleU16(&message[1]), f = LittleU16(&message[3]);
    const uint64_t offset = LittleU64(&message[5]);
    if (p >= packs.size() || f >= packs[p].files.size()) return std::nullopt;
    const std::string& bytes = packs[p].files[f].second;
    const size_t at = static_cast<size_t>(std::min<uint64_t>(offset, bytes.size()));
    const size_t length = std::min<size_t>(65536, bytes.size() - at);
    wire::Bytes chunk;
    chunk.U8('T').U16(p).U16(f).U64(offset).U32(static_cast<uint32_t>(length)).Raw(bytes.substr(at, length));
    return chunk.data;
  }
  return std::nullopt;
}

}  // namespace qor::test
