#include "tests/peers/pack_server/PackServer.h"

#include <algorithm>
#include <cstring>
#include <string_view>

#include "tests/support/ReferenceSha256.h"

namespace qor::test {
namespace {

constexpr size_t kChunkSize = 65536;
constexpr size_t kChunkHeader = 17;

void Le(std::string& out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back(static_cast<char>((value >> (8 * i)) & 0xFF));
}

void Le(uint8_t* out, uint64_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out[i] = static_cast<uint8_t>((value >> (8 * i)) & 0xFF);
}

uint64_t ReadLe(const uint8_t* p, int bytes) {
  uint64_t value = 0;
  for (int i = 0; i < bytes; ++i) value |= uint64_t{p[i]} << (8 * i);
  return value;
}

void Send(ENetPeer* peer, ENetPacket* packet) {
  if (packet != nullptr && enet_peer_send(peer, 0, packet) < 0) enet_packet_destroy(packet);
}

void Send(ENetPeer* peer, const std::string& bytes) {
  Send(peer, enet_packet_create(bytes.data(), bytes.size(), ENET_PACKET_FLAG_RELIABLE));
}

// A 'T' message made in place: the payload is copied once, straight into the packet.
void SendT(ENetPeer* peer, uint16_t pack, uint16_t file, uint64_t offset, uint32_t length, std::string_view payload) {
  ENetPacket* packet = enet_packet_create(nullptr, kChunkHeader + payload.size(), ENET_PACKET_FLAG_RELIABLE);
  if (packet == nullptr) return;
  uint8_t* out = packet->data;
  out[0] = 'T';
  Le(out + 1, pack, 2);
  Le(out + 3, file, 2);
  Le(out + 5, offset, 8);
  Le(out + 13, length, 4);
  if (!payload.empty()) std::memcpy(out + kChunkHeader, payload.data(), payload.size());
  Send(peer, packet);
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
  std::string list = "R";
  Le(list, packs.size(), 2);
  for (const PackServerPack& pack : packs) {
    Le(list, pack.name.size(), 2);
    list += pack.name;
    Le(list, pack.files.size(), 2);
    for (const PackServerFile& file : pack.files) {
      Le(list, file.path.size(), 2);
      list += file.path;
      Le(list, file.listedSize.value_or(file.bytes.size()), 8);
      const auto digest = ReferenceSha256(file.bytes);
      list.append(reinterpret_cast<const char*>(digest.data()), digest.size());
    }
  }
  std::lock_guard guard(lock_);
  packs_ = std::move(packs);
  list_ = std::move(list);
}

void PackServer::SetRawList(std::string bytes) {
  std::lock_guard guard(lock_);
  rawList_ = std::move(bytes);
}

std::vector<ChunkRequest> PackServer::ChunkRequests() {
  std::lock_guard guard(lock_);
  return requests_;
}

void PackServer::SendChunk(ENetPeer* peer, uint16_t pack, uint16_t index, uint64_t offset) {
  if (pack >= packs_.size() || index >= packs_[pack].files.size()) return;
  const PackServerFile& file = packs_[pack].files[index];
  if (offset > file.bytes.size()) return;
  std::string_view payload = std::string_view(file.bytes).substr(static_cast<size_t>(offset), kChunkSize);
  std::string damaged;
  const size_t flipped = file.bytes.size() / 2;
  if (file.damaged && flipped >= offset && flipped - offset < payload.size()) {
    damaged = payload;
    damaged[flipped - offset] ^= 0x55;
    payload = damaged;
  }
  const auto length = static_cast<uint32_t>(payload.size());
  if (strayChunks_) {
    SendT(peer, pack, static_cast<uint16_t>(index + 100), offset, length, payload);  // unknown file
    SendT(peer, pack, index, offset, length + 1, payload);                           // longer than its packet
    SendT(peer, pack, index, offset + kChunkSize * 1024, length, payload);           // past the end
  }
  SendT(peer, pack, index, offset, length, payload);
}

void PackServer::Handle(ENetPeer* peer, const uint8_t* data, size_t size) {
  std::lock_guard guard(lock_);
  if (size == 5 && data[0] == 'Q') {
    ++listRequests_;
    if (disconnectOnList_) {
      enet_peer_disconnect(peer, 0);
      return;
    }
    if (!answerList_) return;
    Send(peer, rawList_ ? *rawList_ : list_);
    if (!pushAll_) return;
    for (size_t p = 0; p < packs_.size(); ++p) {
      for (size_t f = 0; f < packs_[p].files.size(); ++f) {
        for (uint64_t at = 0; at < packs_[p].files[f].bytes.size(); at += kChunkSize) {
          SendChunk(peer, static_cast<uint16_t>(p), static_cast<uint16_t>(f), at);
        }
      }
    }
    return;
  }
  if (size != 13 || data[0] != 'S') return;
  const ChunkRequest request{static_cast<uint16_t>(ReadLe(data + 1, 2)), static_cast<uint16_t>(ReadLe(data + 3, 2)),
                             ReadLe(data + 5, 8)};
  requests_.push_back(request);
  if (requests_.size() > answerChunks_) return;
  if (answerReversed_ == 0) return SendChunk(peer, request.pack, request.file, request.offset);
  held_.push_back(request);
  if (held_.size() < answerReversed_) return;
  for (auto it = held_.rbegin(); it != held_.rend(); ++it) SendChunk(peer, it->pack, it->file, it->offset);
  held_.clear();
}

void PackServer::Run() {
  while (!stop_) {
    // Every event already received is answered, then the answers leave at once rather than at the next wait.
    ENetEvent event;
    int got = enet_host_service(host_, &event, 5);
    while (got > 0) {
      if (event.type == ENET_EVENT_TYPE_RECEIVE) {
        Handle(event.peer, event.packet->data, event.packet->dataLength);
        enet_packet_destroy(event.packet);
      }
      got = enet_host_check_events(host_, &event);
    }
    enet_host_flush(host_);
  }
}

}  // namespace qor::test
