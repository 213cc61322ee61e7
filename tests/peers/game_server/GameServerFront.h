#pragma once
// What the test game server answers the launcher on its own port, written from the wire layouts: the
// "QORQ" query with a "QORI" reply, and the content packs ('Q' list request, 'R' list, 'S' chunk request,
// 'T' chunk).

#include <enet/enet.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qor::test {

struct QueryAnswer {
  uint32_t protocol = 35;
  uint8_t edition = 2;
  uint16_t players = 1;
  uint16_t maxPlayers = 32;
  std::string name;
  uint8_t world = 1;
  std::string tags;
};

// Installs the answer the intercept below gives; call before the server starts.
void SetQueryAnswer(QueryAnswer answer);
// An ENet intercept: answers a "QORQ" datagram from the host's own socket and swallows it.
int AnswerQuery(ENetHost* host, ENetEvent* event);

struct PackFolder {
  std::string name;
  std::vector<std::pair<std::string, std::string>> files;  // generic relative path, bytes
};

// Every regular file below `folder`, in path order.
PackFolder ReadPackFolder(const std::string& name, const std::filesystem::path& folder);

// The 'R' message listing the packs, or the 'T' message answering an 'S' request; nullopt for other ids.
std::optional<std::vector<uint8_t>> AnswerPackMessage(const std::vector<PackFolder>& packs,
                                                      const std::vector<uint8_t>& message);

}  // namespace qor::test
