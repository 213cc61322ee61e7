#include "tests/peers/pack_server/PackServer.h"

#include <algorithm>

#include "tests/support/ReferenceSha256.h"

namespace qor::test {
namespace {

void Le(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

uint64_t ReadLe(const uint8_t* p, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint64_t{p[i]} << (8 * i);
  return value;
}

void Send(ENetPeer* peer, const std::string& bytes) {
  ENetPacket* packet = enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE);
  if (enet_peer_send(peer, 0, packet) < 0) enet_packet_destroy(packet);
}

}  // namespace

PackServer::PackServer() {
  ENetAddress address{};
  enet_address_set_host_ip(&address, "127.0.0.1");
  address.port = 0;
  host_ = enet_host_create(&address, 4, 2, 0, 0);
  if (host_ == nullptr) return;
  port_ = host_->address.port;
  thread_ = std::thread([this] { Run(); });
}

PackServer::~PackServer() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  if (host_ != nullptr) enet_host_destroy(host_);
}

void PackServer::SetPacks(std::vector<PackServerPack> packs) {
  std::lock_guard guard(lock_);
  packs_ = std::move(packs);
}

void PackServer::SetRawList(std::string bytes) {
  std::lock_guard guard(lock_);
  rawList_ = std::move(bytes);
}

std::vector<ChunkRequest> PackServer::ChunkRequests() {
  std::lock_guard guard(lock_);
  return requests_;
}

std::string PackServer::ListBytes() {
  if (rawList_) return *rawList_;
  std::string out = "R";
  Le(out, packs_.size(), 2);
  for (const PackServerPack& pack : packs_) {
    Le(out, pack.name.size(), 2);
    out += pack.name;
    Le(out, pack.files.size(), 2);
    for (const PackServerFile& file : pack.files) {
      Le(out, file.path.size(), 2);
      out += file.path;
      Le(out, file.listedSize.value_or(file.bytes.size()), 8);
      const auto digest = ReferenceSha256(file.bytes);
      out.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    }
  }
  return out;
}

void PackServer::Handle(ENetPeer* peer, const uint8_t* data, size_t size) {
  std::lock_guard guard(lock_);
  if (size == 5 && data[0] == 'Q') {
    ++listRequests_;
    if (disconnectOnList_) {
      enet_peer_disconnect(peer, 0);
      return;
    }
    if (answerList_) Send(peer, ListBytes());
    return;
  }
  if (size != 13 || data[0] != 'S') return;
  const ChunkRequest request{static_cast<uint16_t>(ReadLe(data + 1, 2)), static_cast<uint16_t>(ReadLe(data + 3, 2)),
                             ReadLe(data + 5, 8)};
  requests_.push_back(request);
  if (requests_.size() > answerChunks_) return;
  if (request.pack >= packs_.size() || request.file >= packs_[request.pack].files.size()) return;
  const PackServerFile& file = packs_[request.pack].files[request.file];
  std::string bytes = file.bytes;
  if (file.damaged && !bytes.empty()) bytes[bytes.size() / 2] ^= 0x55;
  if (request.offset > bytes.size()) return;
  const std::string data_part = bytes.substr(static_cast<size_t>(request.offset), 65536);
  auto chunk = [&](uint16_t pack, uint16_t index, uint64_t offset, const std::string& payload, uint32_t length) {
    std::string out = "T";
    Le(out, pack, 2);
    Le(out, index, 2);
    Le(out, offset, 8);
    Le(out, length, 4);
    return out + payload;
  };
  if (strayChunks_) {
    Send(peer, chunk(request.pack, static_cast<uint16_t>(request.file + 100), request.offset, data_part,
                     static_cast<uint32_t>(data_part.size())));  // unknown file
    Send(peer, chunk(request.pack, request.file, request.offset, data_part,
                     static_cast<uint32_t>(data_part.size() + 1)));  // longer than its packet
    Send(peer, chunk(request.pack, request.file, request.offset + 65536 * 1024, data_part,
                     static_cast<uint32_t>(data_part.size())));  // past the end
  }
  Send(peer, chunk(request.pack, request.file, request.offset, data_part, static_cast<uint32_t>(data_part.size())));
}

void PackServer::Run() {
  while (!stop_) {
    ENetEvent event;
    if (enet_host_service(host_, &event, 5) <= 0) continue;
    if (event.type == ENET_EVENT_TYPE_RECEIVE) {
      Handle(event.peer, event.packet->data, event.packet->dataLength);
      enet_packet_destroy(event.packet);
    }
  }
}

}  // namespace qor::test
